// The help on the panel's controls, the Regs items and the register details,
// as the real widgets show it: tool tip events sent to the rendered controls
// and menus, with COM1 on a pseudo-terminal that plays the board, so the
// tips are checked after the board's reports change the words.

#include "support/ViewFixture.h"

#include "console/ControlIds.h"
#include "panel/FieldTexts.h"
#include "panel/FieldTips.h"
#include "regdialog/RegisterDlg.h"
#include "registers/RegisterTable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QToolTip>

#include <algorithm>
#include <set>
#include <string>

using namespace testsupport;

namespace
{
// The tip shown for a tool tip event sent to the widget at pos; empty when
// none showed. A fresh placeholder is up before each event, so a tip left
// from an earlier event never passes for this one's.
std::string TipAt(QWidget* pWidget, const QPoint& pos)
{
    static int eventCount = 0;
    const QString placeholder = QStringLiteral("(no tip %1)").arg(++eventCount);
    QToolTip::showText(pWidget->mapToGlobal(pos), placeholder);
    QHelpEvent event(QEvent::ToolTip, pos, pWidget->mapToGlobal(pos));
    QApplication::sendEvent(pWidget, &event);
    const QString text = QToolTip::text();
    return text == placeholder ? std::string() : text.toStdString();
}

// A control's tip, from the event Qt would send: the control's own, or the
// view's under a label or frame that lets the mouse through.
std::string TipOf(QWidget* pControl)
{
    if (pControl->testAttribute(Qt::WA_TransparentForMouseEvents))
        return TipAt(pControl->parentWidget(), pControl->geometry().center());
    return TipAt(pControl, pControl->rect().center());
}

// The menu an item sits in.
QMenu* MenuOf(QAction* pAction)
{
    for (QObject* object : pAction->associatedObjects())
    {
        if (auto* menu = qobject_cast<QMenu*>(object))
            return menu;
    }
    return nullptr;
}

// An item's tip, from an event on the open menu over the item.
std::string TipOf(QAction* pAction)
{
    QMenu* menu = MenuOf(pAction);
    if (!menu)
        return std::string();
    menu->popup(QPoint(20, 20));
    const std::string tip = TipAt(menu, menu->actionGeometry(pAction).center());
    menu->hide();
    return tip;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

std::string WithoutMnemonic(const QString& text)
{
    return QString(text).remove(QLatin1Char('&')).toStdString();
}

// The field a help text is about, from its first line "NAME: description";
// empty when that line is not one of the register table's.
std::string FieldNamed(const std::string& line)
{
    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
    {
        const SBitfieldDef& def = kBitfieldDefs[f];
        if (line == std::string(def.pszName) + ": " + def.pszDescription)
            return def.pszName;
    }
    return std::string();
}

// The field a tip names after its first `skip` lines.
std::string FieldOfTip(const std::string& tip, std::size_t skip = 0)
{
    std::string rest = tip;
    for (std::size_t n = 0; n < skip && rest.find('\n') != std::string::npos; ++n)
        rest = rest.substr(rest.find('\n') + 1);
    return FieldNamed(FirstLine(rest));
}

bool IsField(const std::string& name)
{
    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
    {
        if (name == kBitfieldDefs[f].pszName)
            return true;
    }
    return false;
}

bool HasValueText(const std::string& field, const std::string& text)
{
    for (const char* share : {"", "NEC", "AEC"})
    {
        const auto texts = FieldValueTexts(field, share);
        if (std::find(texts.begin(), texts.end(), text) != texts.end())
            return true;
    }
    return false;
}

class FieldTipsTest : public CWiredViewFixture
{
protected:
    FieldTipsTest() : CWiredViewFixture(EMenu::Routed) {}

    void TearDown() override
    {
        QToolTip::hideText();
        CWiredViewFixture::TearDown();
    }

    // The board reports a word, and the panel has shown it.
    void BoardReports(int reg, const char* word)
    {
        BoardSends(std::string("wr ") + word + "\r\n");
        ASSERT_TRUE(PumpUntil(
            [&] { return TextOf(kRegisterWordLabelIds[reg]) == "Reg " + std::to_string(reg) + ": " + word; }));
    }

    CRegisterDlg* OpenRegisterDetails()
    {
        CRegisterDlg* dialog = m_pView->GetRegisterDlg();
        dialog->Open();
        EXPECT_TRUE(PumpUntil([&] { return dialog->WordLabel(kIdFirstWordText)->text() != "AAAA"; }));
        return dialog;
    }

    static constexpr int kRegisterWordLabelIds[] = {kIdRegister0Label, kIdRegister1Label, kIdRegister2Label,
                                                    kIdRegister3Label, kIdRegister4Label, kIdRegister5Label};
};

struct STipCase
{
    const char* pszField;
    int nControl;
    int nRegister;
    int nBit;               // a bit of the field in the register details
    const char* pszBitLine; // that bit box's first line
    const char* pszReport;  // the word the board reports
    int nMenuItem;
    const char* pszItemLine; // a value item's first line, empty for a toggle
    const char* pszBefore;   // the value line at power-up
    const char* pszAfter;    // the whole help after the report
};

const STipCase kTipCases[] = {
    // A one-bit field.
    {"TSD", kIdTsdBox, 0, 7, "TSD (register 0, bit 7)", "a480", 32788, "", "value: 0 = enabled",
     "TSD: Tx Suppression Disable\nregister 0, bit 7, range 0..1\nvalue: 1 = disabled\npower-up: 0 = enabled"},
    // A two-bit field limited to 0..2.
    {"TSBias", kIdTSBiasLabel, 3, 5, "bit 1 of TSBias (register 3, bit 5)", "0026", 32808, "sets 2 = 21 dB",
     "value: 0 = 18 dB",
     "TSBias: Tx Suppression Bias\nregister 3, bits 5..4, range 0..2\nvalue: 2 = 21 dB\npower-up: 0 = 18 dB"},
    // A volume.
    {"RVol", kIdRVolSlider, 0, 8, "bit 0 of RVol (register 0, bit 8)", "a500", 32889, "sets 5 = +15 dB",
     "value: 4 = +18 dB",
     "RVol: Rx Volume control\nregister 0, bits 11..8, range 0..15\nvalue: 5 = +15 dB\npower-up: 4 = +18 dB"},
    // A gain.
    {"RGain", kIdRGainList, 4, 7, "bit 1 of RGain (register 4, bit 7)", "00c8", 32871, "sets 3 = 12 dB",
     "value: 0 = 0 dB",
     "RGain: Rx analog Gain\nregister 4, bits 7..6, range 0..3\nvalue: 3 = 12 dB\npower-up: 0 = 0 dB"},
};

TEST_F(FieldTipsTest, TipsShowTheValueTheBoardReported)
{
    CRegisterDlg* dialog = OpenRegisterDetails();
    for (const STipCase& c : kTipCases)
    {
        SCOPED_TRACE(c.pszField);
        QAction* item = m_pMenu->Action(c.nMenuItem);
        ASSERT_NE(item, nullptr);
        QCheckBox* bitBox =
            dialog->BitBox(kIdFirstBitBox + CRegisterDlg::kBitsPerRegister * c.nRegister + (15 - c.nBit));
        ASSERT_NE(bitBox, nullptr);
        const std::string itemLines = *c.pszItemLine ? std::string(c.pszItemLine) + "\n" : "";

        EXPECT_NE(TipOf(Control(c.nControl)).find(std::string("\n") + c.pszBefore + "\n"), std::string::npos);
        EXPECT_NE(TipOf(item).find(std::string("\n") + c.pszBefore + "\n"), std::string::npos);

        BoardReports(c.nRegister, c.pszReport);
        EXPECT_EQ(TipOf(Control(c.nControl)), c.pszAfter);
        EXPECT_EQ(TipOf(item), itemLines + c.pszAfter);
        // The status tip says the same on one line.
        EXPECT_EQ(item->statusTip().toStdString(),
                  QString::fromStdString(itemLines + c.pszAfter).replace("\n", "; ").toStdString());
        EXPECT_EQ(TipOf(bitBox), std::string(c.pszBitLine) + "\n" + c.pszAfter);
    }
}

TEST_F(FieldTipsTest, RegisterWordTipsDecodeTheWordAfterAReport)
{
    const char* const expected =
        "register 3: 00d6\n"
        "TSAtt (bits 15..14): 0 = 18 dB\n"
        "PCSen (bit 13): 0 = high\n"
        "TDbtS (bits 12..10): 0 = 0 dB\n"
        "RDbtS (bits 9..8): 0 = 0 dB\n"
        "TSThd (bits 7..6): 3 = 18 dB\n"
        "TSBias (bits 5..4): 1 = 15 dB";
    CRegisterDlg* dialog = OpenRegisterDetails();
    BoardReports(3, "00d6");
    EXPECT_EQ(TipOf(Control(kIdRegister3Label)), expected);
    ASSERT_TRUE(PumpUntil([&] { return dialog->WordLabel(kIdFirstWordText + 3)->text() == "00d6"; }));
    EXPECT_EQ(TipOf(dialog->WordLabel(kIdFirstWordText + 3)), expected);
}

TEST_F(FieldTipsTest, AReferenceAddsItsLineAfterPowerUp)
{
    std::vector<int> tuned = Registers();
    tuned[3] = 0x0016;
    m_pView->GetFieldTips().SetReference("reference (tuned.txt)", tuned);
    EXPECT_EQ(TipOf(Control(kIdTSBiasLabel)),
              "TSBias: Tx Suppression Bias\nregister 3, bits 5..4, range 0..2\nvalue: 0 = 18 dB\n"
              "power-up: 0 = 18 dB\nreference (tuned.txt): 1 = 15 dB");
    m_pView->GetFieldTips().ClearReference();
    EXPECT_EQ(TipOf(Control(kIdTSBiasLabel)).find("reference"), std::string::npos);
}

// Every rendered control that shows a field's value has a tip about that
// field; the fields named cover the register table.
TEST_F(FieldTipsTest, EveryFieldBoundControlHasItsFieldsTip)
{
    static const QRegularExpression caption(QStringLiteral("^(\\w+)( \\(\\w+\\))?: "));
    static const QRegularExpression word(QStringLiteral("^Reg (\\d): ([0-9a-f]{4})$"));
    std::set<std::string> named;
    int words = 0;
    for (QWidget* widget : m_pView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    {
        if (widget->isHidden())
            continue;
        const QString text = QString::fromStdString(Text(widget));
        SCOPED_TRACE(widget->metaObject()->className() + (" " + text.toStdString()));
        const std::string tip = TipOf(widget);
        const std::string field = FieldOfTip(tip);
        if (const auto match = word.match(text); match.hasMatch() && qobject_cast<QLabel*>(widget))
        {
            EXPECT_EQ(FirstLine(tip),
                      "register " + match.captured(1).toStdString() + ": " + match.captured(2).toStdString());
            ++words;
            continue;
        }
        if (auto* list = qobject_cast<QComboBox*>(widget))
        {
            ASSERT_FALSE(field.empty()) << tip;
            EXPECT_TRUE(HasValueText(field, list->itemText(0).toStdString())) << field;
        }
        else if (qobject_cast<QSlider*>(widget))
        {
            ASSERT_FALSE(field.empty()) << tip;
            EXPECT_TRUE(widget->accessibleName().contains(QString::fromStdString(field))) << field;
        }
        else if (qobject_cast<QCheckBox*>(widget))
        {
            ASSERT_FALSE(field.empty()) << tip;
            EXPECT_TRUE(text.contains(QString::fromStdString(field))) << field;
        }
        else if (auto* button = qobject_cast<QPushButton*>(widget); button && button->isCheckable())
        {
            // A push radio's caption is the value it sets.
            ASSERT_FALSE(field.empty()) << tip;
            EXPECT_TRUE(HasValueText(field, text.toStdString())) << field;
        }
        else if (qobject_cast<QGroupBox*>(widget) && IsField(text.toStdString()))
        {
            // A block named after its field.
            EXPECT_EQ(field, text.toStdString()) << tip;
        }
        else if (const auto match = caption.match(text);
                 match.hasMatch() && (qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget)))
        {
            // A label or caption that reads "NAME: value".
            EXPECT_EQ(field, match.captured(1).toStdString()) << tip;
        }
        else
            continue;
        named.insert(field);
    }
    EXPECT_EQ(words, 6);
    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
        EXPECT_TRUE(named.contains(kBitfieldDefs[f].pszName)) << kBitfieldDefs[f].pszName;
}

// Every item and value submenu of the rendered Regs menu, walked from the
// menu bar, has a tip about the field it sets.
TEST_F(FieldTipsTest, EveryRegsItemHasItsFieldsTip)
{
    QMenu* regs = nullptr;
    for (QAction* top : m_menuBar.actions())
    {
        if (top->text() == "&Regs")
            regs = top->menu();
    }
    ASSERT_NE(regs, nullptr);
    int items = 0;
    std::vector<QMenu*> menus = {regs};
    while (!menus.empty())
    {
        QMenu* menu = menus.back();
        menus.pop_back();
        for (QAction* action : menu->actions())
        {
            if (action->isSeparator())
                continue;
            const std::string text = WithoutMnemonic(action->text());
            SCOPED_TRACE(text);
            const std::string tip = TipOf(action);
            QMenu* submenu = action->menu();
            if (submenu)
                menus.push_back(submenu);
            const QList<QAction*> children = submenu ? submenu->actions() : QList<QAction*>{};
            if (submenu && std::none_of(children.begin(), children.end(),
                                        [](QAction* pChild) { return pChild->actionGroup() != nullptr; }))
            {
                // A block's menu, without value items, sets no field of its own.
                EXPECT_EQ(tip, "");
                continue;
            }
            ++items;
            if (submenu || (action->isCheckable() && !action->actionGroup()))
            {
                // A value submenu or a toggle carries its field's name.
                EXPECT_EQ(FieldOfTip(tip), text) << tip;
            }
            else
            {
                // A value item: "sets k = text", then its field.
                const std::string field = FieldOfTip(tip, 1);
                ASSERT_FALSE(field.empty()) << tip;
                EXPECT_TRUE(FirstLine(tip).starts_with("sets ")) << tip;
                // Taps' items name both cancellers' shares.
                EXPECT_NE(FirstLine(tip).find(" = "), std::string::npos) << tip;
                EXPECT_NE(FirstLine(tip).find(text), std::string::npos) << tip;
                EXPECT_TRUE(HasValueText(field, text)) << tip;
            }
        }
    }
    EXPECT_GT(items, 100);
}

// Every bit box says which bit of which field it is, and the words decode.
TEST_F(FieldTipsTest, EveryBitBoxHasItsBitsTip)
{
    static const QRegularExpression label(QStringLiteral("^([A-Za-z]+)(\\d?)$"));
    CRegisterDlg* dialog = OpenRegisterDetails();
    int boxes = 0;
    int words = 0;
    for (QWidget* widget : dialog->Window()->findChildren<QWidget*>())
    {
        const std::string tip = TipOf(widget);
        if (auto* box = qobject_cast<QCheckBox*>(widget))
        {
            const auto match = label.match(box->text());
            ASSERT_TRUE(match.hasMatch()) << box->text().toStdString();
            const std::string field = match.captured(1).toStdString();
            const std::string bit = match.captured(2).toStdString();
            SCOPED_TRACE(box->text().toStdString());
            EXPECT_TRUE(FirstLine(tip).starts_with(bit.empty() ? field + " (register "
                                                               : "bit " + bit + " of " + field + " (register "))
                << tip;
            EXPECT_EQ(FieldOfTip(tip, 1), field) << tip;
            ++boxes;
        }
        else if (auto* wordLabel = qobject_cast<QLabel*>(widget))
        {
            EXPECT_TRUE(FirstLine(tip).starts_with("register ") &&
                        FirstLine(tip).ends_with(": " + wordLabel->text().toStdString()))
                << tip;
            ++words;
        }
    }
    EXPECT_EQ(boxes, 72);
    EXPECT_EQ(words, 6);
}
}
