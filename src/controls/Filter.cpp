/*
 * Builds a dialog that assembles a data set filter one condition at a time, in one of two modes
 * chosen by InitFrm: a modal filter editor whose accepted text the caller reads with GetFilterStr,
 * or a modeless locate window that searches the data set's rows with that text. Choosing a field
 * swaps in a value control and an operator list that fit its type. Button1Click turns field,
 * operator and value into an instruction that holds both the filter text and a readable caption,
 * and SumExpresses rebuilds the list lines from all instructions, adding brackets and and/or
 * links. Before OK or a search, the text is parsed and bound to the data set, so a text it would
 * refuse is reported as a message.
 */
#include "controls/Filter.h"

#include "controls/Sort.h"
#include "controls/qxCtrls.h"
#include "data/Dialogs.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Filter.h"
#include "shell/aDlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Each caption list pairs by position with the operator list after it: the operator at the index
// chosen in oprtComboBox is the one Button1Click writes, so each pair must keep the same count and
// order (twelve for text, six for comparisons, two for booleans).
const QString kTextCaptions = QStringLiteral(
        "等于,不等于,大于,小于,大于等于,小于等于,包含,不包含,以...开头,不以...开头,以...结尾,"
        "不以...结尾");
const QString kTextOperators = QStringLiteral(
        "=,<>,>,<,>=,<=,\"like\",\"not like\",\"like x%\",\"not like x%\",\"like %x\","
        "\"not like %x\"");
const QString kCompareCaptions = QStringLiteral("等于,不等于,大于,小于,大于等于,小于等于");
const QString kCompareOperators = QStringLiteral("=,<>,>,<,>=,<=");
const QString kBoolCaptions = QStringLiteral("等于,不等于");
const QString kBoolOperators = QStringLiteral("=,<>");

// Lookup fields count as text whatever their own data type, so they get the text operators and the
// like conditions.
bool isTextField(const TField *f)
{
    return f->FieldKind() == TFieldKind::Lookup || f->DataType() == TFieldType::String
            || f->DataType() == TFieldType::WideString || f->DataType() == TFieldType::Memo;
}

// A field name as the filter language reads it: plain when it is a simple name, in
// brackets when it holds other characters or is one of the language's words.
QString filterFieldName(const QString &name)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QStringList words
            = {QStringLiteral("and"),  QStringLiteral("or"),   QStringLiteral("not"),
               QStringLiteral("like"), QStringLiteral("is"),   QStringLiteral("null"),
               QStringLiteral("true"), QStringLiteral("false")};
    // Qty stays Qty; and becomes [and] because the word check ignores case; 2x, a name with a
    // space, or one with non-ASCII letters goes in brackets.
    if (simple.match(name).hasMatch() && !words.contains(name.toLower()))
        return name;
    return u'[' + name + u']';
}

// The condition on a text field: the like operators put the wildcards around the value,
// the comparisons compare with the whole value. The value is quoted as the filter language
// requires, so a quote in it stays part of the value.
QString textCondition(const QString &op, const QString &value)
{
    // Only the like forms use the LikeLiteral form of the value, with % added at the start, the
    // end or both; plain comparisons fall through to the last line and quote the value as typed.
    // For like x% the % follows the value, so values beginning with it match.
    const QString v = LikeLiteral(value);
    if (op == u"like")
        return QStringLiteral(" like ") + QuoteFilterString(u'%' + v + u'%');
    if (op == u"not like")
        return QStringLiteral(" not like ") + QuoteFilterString(u'%' + v + u'%');
    if (op == u"like x%")
        return QStringLiteral(" like ") + QuoteFilterString(v + u'%');
    if (op == u"not like x%")
        return QStringLiteral(" not like ") + QuoteFilterString(v + u'%');
    if (op == u"like %x")
        return QStringLiteral(" like ") + QuoteFilterString(u'%' + v);
    if (op == u"not like %x")
        return QStringLiteral(" not like ") + QuoteFilterString(u'%' + v);
    return u' ' + op + u' ' + QuoteFilterString(value);
}

// The yes/no texts of a boolean field: its display format "是;否" when it has one.
QStringList booleanTexts(const TField *f)
{
    const QString format = f->DisplayFormat();
    // A format such as 是;否 gives {是, 否}: yes first, then no. Without a semicolon the texts are
    // True and False.
    if (format.contains(u';'))
        return {format.section(u';', 0, 0), format.section(u';', 1)};
    return {QStringLiteral("True"), QStringLiteral("False")};
}

// The values a lookup field can take: the result field of every record of its list.
QStringList lookupChoices(TField *f)
{
    QStringList choices;
    TDataSet *list = f->LookupDataSet();
    TField *result = list ? list->FindField(f->LookupResultField()) : nullptr;
    // An inactive list or a missing result field gives no choices. Otherwise each view row in turn
    // is made the active row through ActiveRowScope while the result field is read, so the choices
    // follow view order.
    if (list && list->Active() && result) {
        for (int i = 0; i < list->rowCountInView(); ++i) {
            TDataSet::ActiveRowScope scope(list, list->viewRow(i));
            choices.append(result->AsString());
        }
    }
    return choices;
}

} // namespace

TFilterFrm::TFilterFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FilterFrm"));
    setWindowTitle(QStringLiteral("过滤/筛选"));

    auto *fieldGroup = new QGroupBox(QStringLiteral("对象"), this);
    FldComboBox = new QComboBox(fieldGroup);
    FldComboBox->setObjectName(QStringLiteral("FldComboBox"));
    FldComboBox->setMinimumWidth(150);
    (new QVBoxLayout(fieldGroup))->addWidget(FldComboBox);

    auto *opGroup = new QGroupBox(QStringLiteral("运算符"), this);
    oprtComboBox = new QComboBox(opGroup);
    oprtComboBox->setObjectName(QStringLiteral("oprtComboBox"));
    oprtComboBox->setMinimumWidth(110);
    (new QVBoxLayout(opGroup))->addWidget(oprtComboBox);

    // The value controls are placed by hand inside this group.
    ValGroupBox = new QGroupBox(QStringLiteral("值"), this);
    ValGroupBox->setObjectName(QStringLiteral("ValGroupBox"));
    // The fixed size matches the hand-placed value controls of FldComboBoxChange, which sit at
    // 5,17 and are 190 wide inside this group.
    ValGroupBox->setFixedSize(200, 50);

    auto *listGroup = new QGroupBox(QStringLiteral("指令列表"), this);
    ListBox1 = new QListWidget(listGroup);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    (new QVBoxLayout(listGroup))->addWidget(ListBox1);

    RadioGroup1 = new TqxRadioGroup(QStringLiteral("括号"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setItems(
            {QStringLiteral("左括号"), QStringLiteral("右括号"), QStringLiteral("无括号")});
    RadioGroup2 = new TqxRadioGroup(QStringLiteral("与下一条指令的关系"), this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup2->setItems(
            {QStringLiteral("并且"), QStringLiteral("或者"), QStringLiteral("无关系")});
    Button1 = new QPushButton(QStringLiteral("生成"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Auto-default is off on the side and find buttons, so Enter triggers only the default button
    // that InitFrm sets: OK or Begin find.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("清除"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setMinimumHeight(22);

    fOkBtn = new QPushButton(QStringLiteral("确定"), this);
    fOkBtn->setObjectName(QStringLiteral("fOkBtn"));
    fOkBtn->setDefault(true);
    fCancelBtn = new QPushButton(QStringLiteral("取消"), this);
    fCancelBtn->setObjectName(QStringLiteral("fCancelBtn"));
    fCancelBtn->setAutoDefault(false);

    RadioGroup3 = new TqxRadioGroup(QStringLiteral("查找方向"), this);
    RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
    RadioGroup3->setColumns(4);
    RadioGroup3->setItems({QStringLiteral("向前"), QStringLiteral("向后"), QStringLiteral("首条"),
                           QStringLiteral("尾条")});
    RadioGroup3->setItemIndex(0);
    FindNextBtn = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    FindNextBtn->setObjectName(QStringLiteral("FindNextBtn"));
    // Find next stays disabled until a search has found a record or a direction has been picked.
    FindNextBtn->setEnabled(false);
    FindNextBtn->setAutoDefault(false);
    BeginFindBtn = new QPushButton(QStringLiteral("开始查找"), this);
    BeginFindBtn->setObjectName(QStringLiteral("BeginFindBtn"));
    BeginFindBtn->setAutoDefault(false);
    Button5 = new QPushButton(QStringLiteral("取消"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button5->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(fieldGroup, 1);
    top->addWidget(opGroup);
    top->addWidget(ValGroupBox);
    auto *side = new QVBoxLayout;
    side->addWidget(RadioGroup1);
    side->addWidget(RadioGroup2);
    side->addWidget(Button1);
    side->addWidget(Button2);
    side->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(listGroup, 1);
    middle->addLayout(side);

    m_okRow = new QWidget(this);
    auto *okLayout = new QHBoxLayout(m_okRow);
    okLayout->setContentsMargins(0, 0, 0, 0);
    okLayout->addStretch();
    okLayout->addWidget(fOkBtn);
    okLayout->addWidget(fCancelBtn);

    m_findRow = new QWidget(this);
    auto *findLayout = new QHBoxLayout(m_findRow);
    findLayout->setContentsMargins(0, 0, 0, 0);
    findLayout->addWidget(RadioGroup3, 1);
    findLayout->addWidget(FindNextBtn);
    findLayout->addWidget(BeginFindBtn);
    findLayout->addWidget(Button5);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addWidget(m_okRow);
    main->addWidget(m_findRow);
    main->addWidget(Panel1);
    resize(560, 380);

    // Choosing a field reads its lookup list.
    connect(FldComboBox, &QComboBox::activated, this,
            [this] { Guarded(this, [this] { FldComboBoxChange(); }); });
    connect(Button1, &QPushButton::clicked, this, &TFilterFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFilterFrm::Button2Click);
    // Row changes made by the program itself, with m_selecting set, skip ListBox1Click.
    // itemClicked also covers a click on the row that is already current, which raises no row
    // change.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!m_selecting)
            ListBox1Click();
    });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(RadioGroup1, &TqxRadioGroup::clicked, this, &TFilterFrm::RadioGroup1Click);
    connect(RadioGroup2, &TqxRadioGroup::clicked, this, &TFilterFrm::RadioGroup2Click);
    connect(RadioGroup3, &TqxRadioGroup::clicked, this, [this] { FindNextBtn->setEnabled(true); });
    connect(fOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(fCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The search moves the records, which runs the data set's own handlers.
    connect(BeginFindBtn, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { BeginFindBtnClick(); }); });
    connect(FindNextBtn, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { FindNextBtnClick(); }); });
    // In locate mode InitFrm sets delete-on-close, so closing the window here also destroys it.
    connect(Button5, &QPushButton::clicked, this, &QWidget::close);

    // The dialog starts as the filter editor; InitFrm shows the find row instead in locate mode.
    m_findRow->hide();
}

void TFilterFrm::InitFrm(TDataSet *dataSet, bool locateMode)
{
    // Must run before the dialog is shown. It sets the data set every later step reads, lists the
    // fields in the same order as m_fields so a combo index is also a field index, and selects the
    // first field to create its value control.
    m_dataSet = dataSet;
    m_locateMode = locateMode;
    m_fields.clear();
    m_shownField = -1;
    FldComboBox->clear();
    if (dataSet) {
        for (TField *f : dataSet->Fields()) {
            m_fields.append(f);
            FldComboBox->addItem(f->DisplayLabel());
        }
    }
    m_okRow->setVisible(!locateMode);
    m_findRow->setVisible(locateMode);
    fOkBtn->setDefault(!locateMode);
    BeginFindBtn->setDefault(locateMode);
    // A locate window is modeless, stays on top and is deleted when closed, so a caller must not
    // use its pointer after the user closes it.
    if (locateMode) {
        setWindowTitle(QStringLiteral("定位"));
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        setAttribute(Qt::WA_DeleteOnClose, true);
        setModal(false);
    }
    if (!m_fields.isEmpty()) {
        FldComboBox->setCurrentIndex(0);
        FldComboBoxChange();
    }
}

void TFilterFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The filter dialog sits over the middle of the main window; the locate dialog keeps
    // the place the user gave it beside the grid.
    if (!m_locateMode && !event->spontaneous())
        DialogPlacement::centreOn(this, MainForm());
}

TField *TFilterFrm::currentField() const
{
    const int i = FldComboBox->currentIndex();
    // An empty combo's -1, or an index outside m_fields, gives null, which every caller checks.
    return i >= 0 && i < m_fields.size() ? m_fields[i] : nullptr;
}

void TFilterFrm::removeValueControl()
{
    // Deleting the old control also removes it from ValGroupBox. The kind goes back to None, so
    // Button1Click refuses until a new control exists.
    delete m_valueControl;
    m_valueControl = nullptr;
    m_valueKind = ValueKind::None;
}

void TFilterFrm::setOperators(const QString &captions, const QString &operators)
{
    oprtComboBox->clear();
    oprtComboBox->addItems(SplitCommaText(captions));
    m_operators = SplitCommaText(operators);
}

void TFilterFrm::FldComboBoxChange()
{
    TField *f = currentField();
    if (!f)
        return;
    // The lookup list is read before anything changes: when it cannot be read, the field
    // list goes back to the field whose value control is still shown.
    QStringList choices;
    // If lookupChoices throws, the guard puts the field combo back on m_shownField, the field
    // whose controls are still shown, and the exception leaves before any control is removed.
    // dismiss keeps the new choice once reading succeeds.
    if (f->FieldKind() == TFieldKind::Lookup) {
        auto back = qScopeGuard([this] { FldComboBox->setCurrentIndex(m_shownField); });
        choices = lookupChoices(f);
        back.dismiss();
    }
    removeValueControl();
    const QRect box(5, 17, 190, 25);
    if (f->FieldKind() == TFieldKind::Lookup) {
        auto *combo = new QComboBox(ValGroupBox);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(choices);
        // The editable list starts with nothing chosen, so the user may pick a choice or type any
        // text; NoInsert keeps typed text out of the list.
        combo->setCurrentIndex(-1);
        combo->setGeometry(box);
        m_valueControl = combo;
        m_valueKind = ValueKind::Combo;
        setOperators(kTextCaptions, kTextOperators);
    } else {
        switch (f->DataType()) {
        case TFieldType::String:
        case TFieldType::WideString:
        case TFieldType::Integer:
        case TFieldType::Float:
        case TFieldType::Currency: {
            auto *edit = new QLineEdit(ValGroupBox);
            edit->setGeometry(box);
            m_valueControl = edit;
            m_valueKind = ValueKind::Edit;
            if (isTextField(f))
                setOperators(kTextCaptions, kTextOperators);
            else
                setOperators(kCompareCaptions, kCompareOperators);
            break;
        }
        case TFieldType::Boolean: {
            auto *radio = new TqxRadioGroup(ValGroupBox);
            radio->setColumns(2);
            const QStringList texts = booleanTexts(f);
            // The no text comes first so the chosen index is the value written: with 是;否 the items
            // are 否, 是, and choosing 是 gives 1.
            radio->setItems({texts.value(1), texts.value(0)}); // "no" first: index = value
            radio->setGeometry(5, 5, 190, 35);
            m_valueControl = radio;
            m_valueKind = ValueKind::Radio;
            setOperators(kBoolCaptions, kBoolOperators);
            break;
        }
        case TFieldType::DateTime: {
            auto *date = new QDateEdit(QDate::currentDate(), ValGroupBox);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            date->setCalendarPopup(true);
            date->setGeometry(box);
            m_valueControl = date;
            m_valueKind = ValueKind::Date;
            setOperators(kCompareCaptions, kCompareOperators);
            break;
        }
        case TFieldType::Memo: {
            auto *memo = new QPlainTextEdit(ValGroupBox);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setGeometry(ValGroupBox->contentsRect());
            m_valueControl = memo;
            m_valueKind = ValueKind::Memo;
            setOperators(kTextCaptions, kTextOperators);
            break;
        }
        case TFieldType::Blob:
            // Blob fields get no value control and keep the previous field's operators;
            // Button1Click then refuses them because the kind is None.
            break; // nothing to compare with: no value control, operators unchanged
        }
    }
    if (m_valueControl) {
        m_valueControl->setObjectName(QStringLiteral("ValueControl"));
        m_valueControl->show();
    }
    if (oprtComboBox->count() > 0)
        oprtComboBox->setCurrentIndex(0);
    // This is recorded only after the controls are built, so the guard above always returns to a
    // field whose controls really are shown.
    m_shownField = FldComboBox->currentIndex();
}

void TFilterFrm::Button1Click()
{
    TField *f = currentField();
    if (!f) {
        ShowInfo(QStringLiteral("请先选择要过滤的对象."));
        return;
    }
    if (m_valueKind == ValueKind::None) {
        ShowInfo(QStringLiteral("不能按\"%1\"过滤: 该类型的字段没有可比较的值.")
                         .arg(f->DisplayLabel()));
        return;
    }
    const int opIndex = oprtComboBox->currentIndex();
    if (opIndex < 0 || opIndex >= m_operators.size()) {
        ShowInfo(QStringLiteral("请先选择运算符."));
        return;
    }
    QString value;
    QString shownValue;
    switch (m_valueKind) {
    case ValueKind::Edit:
        value = static_cast<QLineEdit *>(m_valueControl)->text();
        break;
    case ValueKind::Memo:
        value = static_cast<QPlainTextEdit *>(m_valueControl)->toPlainText();
        break;
    case ValueKind::Combo:
        value = static_cast<QComboBox *>(m_valueControl)->currentText();
        break;
    case ValueKind::Date:
        // Dates go into the filter text as yyyy-MM-dd inside single quotes, while the caption
        // shows them without the quotes.
        shownValue = static_cast<QDateEdit *>(m_valueControl)->date().toString(u"yyyy-MM-dd");
        value = u'\'' + shownValue + u'\'';
        break;
    case ValueKind::Radio: {
        auto *radio = static_cast<TqxRadioGroup *>(m_valueControl);
        if (radio->ItemIndex() < 0) {
            ShowInfo(QStringLiteral("请先选择值."));
            return;
        }
        // A boolean is written as its item index, 0 or 1, and shown by its item text.
        value = QString::number(radio->ItemIndex());
        shownValue = radio->Items().value(radio->ItemIndex());
        break;
    }
    case ValueKind::None:
        return;
    }
    if (shownValue.isEmpty())
        shownValue = value;

    const QString op = m_operators[opIndex];
    QString condition = filterFieldName(f->FieldName());
    // Text and lookup fields go through textCondition for every operator. Other fields, dates and
    // booleans included, get field, operator and the value built above, joined by spaces.
    if (isTextField(f)) {
        condition += textCondition(op, value);
    } else {
        if (m_valueKind == ValueKind::Edit) {
            // A number goes into the filter text as it is: check that it is one.
            static const QRegularExpression number(
                    QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
            // The check exists because the number goes into the filter text unquoted. Values such
            // as 12, -3.5, .5 and 1e3 pass; 1,000 and 12abc are refused.
            value = value.trimmed();
            if (!number.match(value).hasMatch()) {
                ShowInfo(QStringLiteral("\"%1\" 不是有效的数字.").arg(value));
                return;
            }
        }
        condition += u' ' + op + u' ' + value;
    }

    QString shown = oprtComboBox->currentText();
    const QString quoted = u'"' + shownValue + u'"';
    // For 以...开头 and value ab the caption becomes 以"ab"开头. A caption without ... gets the quoted
    // value appended, as in 等于"ab". Either way it is prefixed with the field's display label.
    if (shown.contains(QStringLiteral("...")))
        shown.replace(QStringLiteral("..."), quoted);
    else
        shown += quoted;
    shown.prepend(f->DisplayLabel());

    // A new instruction has no bracket and no relation; those are set later from the radio groups
    // on the selected row.
    m_instructions.append({condition, shown, QString(), QString(), QString()});
    SumExpresses();
}

void TFilterFrm::SumExpresses()
{
    m_lines.clear();
    m_shownLines.clear();
    // Brackets and relations wrap each condition: ( goes before it, and ) goes after it but before
    // the relation. Instruction A with ( and "and", followed by B with ), gives the lines "(A and"
    // and "B)", which GetFilterStr joins to " (A and B)".
    for (const TInstruction &in : std::as_const(m_instructions)) {
        if (in.bracket == u"(") {
            m_lines.append(u'(' + in.condition + in.relation);
            m_shownLines.append(u'(' + in.shown + in.relationShown);
        } else if (in.bracket == u")") {
            m_lines.append(in.condition + u')' + in.relation);
            m_shownLines.append(in.shown + u')' + in.relationShown);
        } else {
            m_lines.append(in.condition + in.relation);
            m_shownLines.append(in.shown + in.relationShown);
        }
    }
    m_selecting = true;
    ListBox1->clear();
    ListBox1->addItems(m_shownLines);
    m_selecting = false;
}

void TFilterFrm::selectInstruction(int row)
{
    m_selecting = true;
    ListBox1->setCurrentRow(row);
    m_selecting = false;
}

QString TFilterFrm::GetFilterStr() const
{
    // Each line is preceded by a space, so the result starts with one; an empty instruction list
    // gives an empty string.
    QString s;
    for (const QString &line : m_lines)
        s += u' ' + line;
    return s;
}

void TFilterFrm::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_instructions.size())
        return;
    const TInstruction &in = m_instructions[row];
    // Shows the selected instruction's filter text in the panel and sets both radio groups to its
    // bracket and relation, with index 2 standing for none.
    Panel1->setText(in.condition);
    RadioGroup1->setItemIndex(in.bracket == u"(" ? 0 : in.bracket == u")" ? 1 : 2);
    RadioGroup2->setItemIndex(in.relation == u" and" ? 0 : in.relation == u" or" ? 1 : 2);
}

void TFilterFrm::RadioGroup1Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_instructions.size())
        return;
    const int i = RadioGroup1->ItemIndex();
    // Changing the bracket rebuilds every line and refills the list, so the same row is selected
    // again afterwards without reloading the radio groups.
    m_instructions[row].bracket = i == 0 ? QStringLiteral("(")
            : i == 1                     ? QStringLiteral(")")
                                         : QString();
    SumExpresses();
    selectInstruction(row);
}

void TFilterFrm::RadioGroup2Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_instructions.size())
        return;
    const int i = RadioGroup2->ItemIndex();
    TInstruction &in = m_instructions[row];
    // The relation is stored twice: the filter word with its leading space for the text, and the
    // shown word for the caption. Index 2 empties both.
    in.relation = i == 0 ? QStringLiteral(" and") : i == 1 ? QStringLiteral(" or") : QString();
    in.relationShown = i == 0 ? QStringLiteral(" 并且")
            : i == 1          ? QStringLiteral(" 或者")
                              : QString();
    SumExpresses();
    selectInstruction(row);
}

void TFilterFrm::Button2Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_instructions.size())
        return;
    // Removes the selected instruction, which need not be the last one; afterwards the first row
    // is selected without reloading the radio groups.
    m_instructions.removeAt(row);
    Panel1->clear();
    SumExpresses();
    if (!m_instructions.isEmpty())
        selectInstruction(0);
}

bool TFilterFrm::filterTextAccepted() const
{
    // With no data set or an empty text the result is true. Otherwise the text is parsed and bound
    // to the data set, any Exception from either step is shown as a message, and false keeps the
    // dialog open or stops the search.
    if (!m_dataSet || GetFilterStr().trimmed().isEmpty())
        return true;
    try {
        TFilterExpr::parse(GetFilterStr())->bind(m_dataSet);
    } catch (const Exception &e) {
        ShowInfo(e.message());
        return false;
    }
    return true;
}

void TFilterFrm::done(int result)
{
    // Only OK is checked; Cancel closes even when the text would be refused by the data set.
    if (result == QDialog::Accepted && !filterTextAccepted())
        return;
    QDialog::done(result);
}

int TFilterFrm::findMatch(int from, int step) const
{
    // Callers first make sure the data set exists and is active. The filter text stored in the
    // data set is parsed again and tested against view positions, moving from the start position
    // by step until either end is passed. An empty filter matches the first position reached, and
    // -1 means nothing matched.
    TDataSet *ds = m_dataSet;
    std::shared_ptr<TFilterExpr> expr;
    if (!ds->Filter().trimmed().isEmpty()) {
        expr = TFilterExpr::parse(ds->Filter());
        expr->bind(ds);
    }
    for (int pos = from; pos >= 0 && pos < ds->rowCountInView(); pos += step)
        if (!expr || expr->matches(ds->viewRow(pos)))
            return pos;
    return -1;
}

void TFilterFrm::BeginFindBtnClick()
{
    TDataSet *ds = m_dataSet;
    if (!ds || !ds->Active()) {
        ShowInfo(QStringLiteral("系统提示: 请先打开数据再操作!"));
        return;
    }
    // A text the data set would refuse is told as OK tells it; what fails in the data set
    // itself (a pending change that cannot be saved, its own handlers) is an error.
    if (!filterTextAccepted())
        return;
    // Filtering is switched off before the text is stored, so the rows stay in the view and
    // findMatch tests them itself.
    ds->setFiltered(false);
    ds->setFilter(GetFilterStr());
    const int found = findMatch(0, 1);
    if (found < 0) {
        // ShowInfo supplies the leading line break of the message itself.
        ShowInfo(QStringLiteral("没有找到相匹配的记录.     "));
        return;
    }
    // RecNo counts from 1, while findMatch returns a view position counted from 0, hence the +1.
    ds->setRecNo(found + 1);
    FindNextBtn->setEnabled(true);
}

void TFilterFrm::FindNextBtnClick()
{
    // Find next searches with the filter text that Begin find stored in the data set, not with the
    // instructions as they stand now.
    TDataSet *ds = m_dataSet;
    if (!ds || !ds->Active()) {
        ShowInfo(QStringLiteral("系统提示: 请先打开数据再操作!"));
        return;
    }
    // With the record at RecNo 5, current is 4: forward searches from position 5 upward and
    // backward from 3 downward, while first and last start at an end and ignore the current
    // record.
    const int current = ds->RecNo() - 1;
    int found = -1;
    switch (RadioGroup3->ItemIndex()) {
    case 1: // 向后
        found = findMatch(current - 1, -1);
        break;
    case 2: // 首条
        found = findMatch(0, 1);
        break;
    case 3: // 尾条
        found = findMatch(ds->rowCountInView() - 1, -1);
        break;
    default: // 向前
        found = findMatch(current + 1, 1);
        break;
    }
    if (found < 0) {
        ShowInfo(QStringLiteral("没有找到相匹配的下一条记录.    "));
        return;
    }
    ds->setRecNo(found + 1);
}
