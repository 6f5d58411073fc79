#pragma once

#include <QDialog>
#include <QString>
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
    explicit TDBConfiger(const QString &iniFile = QString());
    ~TDBConfiger();

    int providerIdx = 0; // 0 PostgreSQL server, 1 SQLite file, 2 DIP page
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

    void Save();
    QString GetConnStr();
    QString FetchDipConnStr();
    // Nothing to do here: host and port travel in the connection string itself.
    void SetClientAlias(const QString &, const QString &, bool) { }

    // The connection strings of each provider.
    QString serverConnStr() const;
    QString fileConnStr() const;
    static QString defaultFileConnStr();

    QString iniFileName() const;

private:
    std::unique_ptr<IniFile> m_ini;
};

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
