#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class IniFile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The connection settings of cfg.ini, section "db", while they are edited.
class TDBConfiger
{
public:
    // Opens cfg.ini beside the executable (or the given file) and reads every setting.
    // Without the file (or its keys) the program starts on the local default file, as the
    // cfg.ini that ships with it says; so it does when the file cannot be read.
    explicit TDBConfiger(const QString &iniFile = QString());
    ~TDBConfiger();

    int providerIdx = 1; // 0 PostgreSQL server, 1 SQLite file, 2 DIP page
    bool defaultCon = true;
    QString mssqlServer;
    int mssqlPort = 5432;
    QString mssqlDb;
    QString mssqlUser;
    QString mssqlPw;
    bool smartConnection = false;
    QString jetfile;
    QString jetUser;
    QString jetPw;
    QString dipUrl;
    QString dipUser;

    // Writes every setting at once. False when cfg.ini could not be written (errorText()
    // says so); the file then keeps all its old settings.
    bool Save();
    // The connection string of the chosen provider. The first call tells the user once when
    // cfg.ini exists but could not be read.
    QString GetConnStr();
    QString FetchDipConnStr();
    // Nothing to do here: host and port travel in the connection string itself.
    void SetClientAlias(const QString &, const QString &, bool) { }

    // The connection strings of each provider.
    QString serverConnStr() const;
    QString fileConnStr() const;
    static QString defaultFileConnStr();

    QString iniFileName() const;
    // cfg.ini exists but could not be read: every setting has its default.
    bool readFailed() const;
    // What went wrong with cfg.ini, for the user: its reading, or the last Save that failed.
    QString errorText() const { return m_errorText; }

private:
    std::unique_ptr<IniFile> m_ini;
    QString m_errorText;
    bool m_readErrorShown = false;
};

// What F1 in the connection window does. The help window lives above this level, so
// start-up installs a handler that shows the window's help topic; without one F1 does
// nothing. Returns the handler it replaces.
using ConnectionHelpHandler = std::function<void(QWidget *window)>;
ConnectionHelpHandler SetConnectionHelpHandler(ConnectionHelpHandler handler);

// The connection window.
class TDBConfigFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TDBConfigFrm(QWidget *parent = nullptr, const QString &iniFile = QString());
    ~TDBConfigFrm() override;

    QString GetConnStr() { return m_configer->GetConnStr(); }
    TDBConfiger *configer() const { return m_configer.get(); }

    void OkBtn1Click();
    void ComboBox1Change();
    void jetDefaultCheckBox1Click();
    void jetfileBtn1Click();
    void ShowHelp();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<TDBConfiger> m_configer;
    QComboBox *ComboBox1;
    QStackedWidget *Notebook1;
    QLineEdit *mssqlServerEdit1, *mssqlPortEdit1, *mssqlDbEdit1, *mssqlUserEdit1, *mssqlPwEdit1;
    QCheckBox *CheckBox1;
    QLineEdit *jetfileEdit1, *jetUserEdit1, *jetPwEdit1;
    QPushButton *jetfileBtn1;
    QCheckBox *jetDefaultCheckBox1;
    QLineEdit *edtDipUrl1, *edtDipUser1;
};
