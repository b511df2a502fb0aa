// The panel form and its tables, the first display, and the refresh rules
// that need no port.

#include "support/ViewFixture.h"

#include "panel/DisplayTable.h"
#include "panel/PanelForm.h"
#include "registers/RegisterBank.h"
#include "registers/RegisterTable.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QSlider>

#include <map>
#include <set>

using namespace testsupport;

namespace
{
// Linear search of the register table by exact name. It returns -1 for an unknown name, so a
// caller that shifts by the result must pass a name from the table.
int BitfieldWidth(const std::string& name)
{
    for (std::size_t i = 0; i < kBitfieldDefCount; ++i)
    {
        if (name == kBitfieldDefs[i].pszName)
            return kBitfieldDefs[i].nWidth;
    }
    return -1;
}
}

TEST(PanelTables, FormHas75ControlsWithUniqueIdsAndFourTerminals)
{
    std::set<int> ids;
    int terminals = 0;
    for (const SPanelControlDef& def : PanelControlDefs())
    {
        // Terminals share the id -1, so they are counted apart and kept out of the uniqueness
        // check; they cannot be looked up by id. That leaves 75 - 4 = 71 controls with ids of
        // their own.
        if (def.nId == -1)
        {
            EXPECT_EQ(def.eKind, EPanelKind::Terminal);
            ++terminals;
        }
        else
            EXPECT_TRUE(ids.insert(def.nId).second) << "duplicate id " << def.nId;
    }
    EXPECT_EQ(PanelControlDefs().size(), 75u);
    EXPECT_EQ(terminals, 4);
}

TEST(PanelTables, DisplayTableFollowsRegisterTableAndCoversEveryValue)
{
    const auto& table = DisplayTable();
    // The sizes must match before the loop below, which uses one index for both tables.
    ASSERT_EQ(table.size(), kBitfieldDefCount);
    ASSERT_EQ(table.size(), 43u);
    std::set<int> formIds;
    for (const SPanelControlDef& def : PanelControlDefs())
        formIds.insert(def.nId);
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const SDisplayRow& row = table[i];
        EXPECT_STREQ(row.pszField, kBitfieldDefs[i].pszName) << "row " << i;
        // A label needs a text for each value its bits can hold, not just for the permitted ones:
        // a two-bit field needs 1 << 2 = 4 texts even when its range stops at 2, because a raw
        // register word can still hold 3.
        const std::size_t values = std::size_t{1} << BitfieldWidth(row.pszField);
        for (const SDisplayLabel& label : row.labels)
        {
            EXPECT_EQ(label.apszTexts.size(), values) << row.pszField << " label " << label.nId;
            EXPECT_TRUE(formIds.count(label.nId)) << label.nId;
        }
        std::vector<int> ids = row.enables;
        ids.insert(ids.end(), row.radios.begin(), row.radios.end());
        ids.insert(ids.end(), row.lists.begin(), row.lists.end());
        // Zero in these three members means that the row has no such control, so it is left out
        // instead of being looked up in the form.
        for (int id : {row.nEnableBox, row.nFlagBox, row.nSlider})
        {
            if (id)
                ids.push_back(id);
        }
        for (int id : ids)
            EXPECT_TRUE(formIds.count(id)) << row.pszField << " drives unknown control " << id;
        // A field is marked in the menu either by one toggle item or by groups of value items; a
        // row with neither would leave the menu without a sign of the field's value.
        EXPECT_TRUE(row.nMenuToggle || !row.menuRadios.empty()) << row.pszField << " has no menu mark";
    }
}

// The outer list holds one entry per group of items, the inner one the item ids, where the
// position is the field's value. The ids cannot be computed as first id plus value because some
// numbers are skipped: RSThd 1 is 32779, not 32778, and TVol 11 is 32917, not 32916. Taps has two
// groups, so value 1 marks both 32822 and 32838.
TEST(PanelTables, MenuRadioGroupsWithGapsListTheirItemsByValue)
{
    std::map<std::string, std::vector<std::vector<int>>> groups;
    for (const SDisplayRow& row : DisplayTable())
        groups[row.pszField] = row.menuRadios;
    EXPECT_EQ(groups["RSThd"], (std::vector<std::vector<int>>{{32777, 32779, 32780}}));
    EXPECT_EQ(groups["TVol"],
              (std::vector<std::vector<int>>{{32905, 32906, 32907, 32908, 32909, 32910, 32911, 32912, 32913, 32914,
                                              32915, 32917, 32919, 32922, 32923, 32924}}));
    EXPECT_EQ(groups["Taps"],
              (std::vector<std::vector<int>>{{32821, 32822, 32823, 32824}, {32837, 32838, 32839, 32840}}));
    // The size is asserted first because the next lines index group 0. RVol's ids have no gaps, so
    // both ends and the count pin them down: 32884 + 15 = 32899.
    ASSERT_EQ(groups["RVol"].size(), 1u);
    EXPECT_EQ(groups["RVol"][0].front(), 32884);
    EXPECT_EQ(groups["RVol"][0].back(), 32899);
    EXPECT_EQ(groups["RVol"][0].size(), 16u);
}

class PanelForm : public CViewFixture
{
};

TEST_F(PanelForm, FontIsArialOrItsMetricTwin)
{
    // QFontInfo tells which font is really in use after substitution, while font() only repeats
    // the one asked for. Liberation Sans has Arial's character widths, so a layout measured with
    // either comes out alike.
    const QString family = QFontInfo(m_pView->font()).family();
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family.toStdString();
    EXPECT_EQ(m_pView->font().pointSize(), 8);
}

TEST_F(PanelForm, ControlsSitAtTheirDialogUnitRectangles)
{
    // A second form, used only to convert the expected rectangles. Its widget is a child of the
    // view, which deletes it and passes its font on to it.
    const CPanelForm form(new QWidget(m_pView.get()));
    EXPECT_GE(form.BaseUnitX(), 4);
    EXPECT_GE(form.BaseUnitY(), 10);
    struct SCase
    {
        int id, x, y, w, h;
    };
    // Lists are one line high when closed, whatever their drop-down extent.
    const SCase cases[] = {
        {1138, 176, 25, 68, 15},
        {1086, 260, 15, 59, 10},
        {1121, 254, 73, 101, 75},
        {1131, 171, 197, 156, 18},
        {1106, 260, 105, 80, 8},
        {105, 13, 26, 42, CPanelForm::kListHeightDlu},
        {103, 107, 26, 45, CPanelForm::kListHeightDlu},
        {1134, 363, 18, 50, 10},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Control(c.id)->geometry(), form.MapDialogRect(c.x, c.y, c.w, c.h)) << c.id;
    // Neighbours meet exactly: the three NCC radios tile 70..160.
    EXPECT_EQ(Control(1006)->geometry().right() + 1, Control(1007)->geometry().left());
    // QRect::right() is left + width - 1, so adding 1 gives the first column after the control. If
    // positions and widths were rounded to pixels separately, neighbours could overlap or leave a
    // gap.
    EXPECT_EQ(Control(1007)->geometry().right() + 1, Control(1008)->geometry().left());
    EXPECT_EQ(m_pView->size(), form.MapDialogRect(0, 0, 420, 222).size());
    // Equal limits mean that the user cannot resize the view.
    EXPECT_EQ(m_pView->minimumSize(), m_pView->maximumSize());
}

TEST_F(PanelForm, KindsMapToWidgets)
{
    EXPECT_TRUE(qobject_cast<QComboBox*>(Control(105)));
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(105))->itemText(2), "9.5 dB");
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(107))->itemText(0), "none");
    // List 104 is hidden but still exists and is filled with its 16 texts. The check that 105 is
    // visible shows that 104 is hidden by itself, not because the whole view is.
    auto* hidden = qobject_cast<QComboBox*>(Control(104));
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(hidden->count(), 16);
    EXPECT_EQ(hidden->itemText(15), "mute");
    EXPECT_TRUE(Control(105)->isVisible());

    auto* slider = qobject_cast<QSlider*>(Control(1137));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 15);
    EXPECT_EQ(slider->tickInterval(), 1);

    EXPECT_TRUE(qobject_cast<QCheckBox*>(Control(1001)));
    auto* radio = qobject_cast<QPushButton*>(Control(1003));
    ASSERT_TRUE(radio);
    EXPECT_TRUE(radio->isCheckable());
    // Text() keeps the ampersand that marks the mnemonic, so the expected string needs it too.
    EXPECT_EQ(Text(Control(1130)), "&Synchronize");
    EXPECT_FALSE(qobject_cast<QPushButton*>(Control(1130))->isCheckable());
    EXPECT_TRUE(qobject_cast<QGroupBox*>(Control(1132)));
    // A label, frame or group box must let the mouse through, so that a click on it reaches the
    // view, which decides whether to open a dialog. The controls in the loop after this one must
    // not, or they could not be operated.
    for (int id : {1121, 1106, 1131, 1122})
        EXPECT_TRUE(Control(id)->testAttribute(Qt::WA_TransparentForMouseEvents)) << id;
    for (int id : {1001, 1002, 105, 1138, 1130})
        EXPECT_FALSE(Control(id)->testAttribute(Qt::WA_TransparentForMouseEvents)) << id;
}

TEST(PanelFirstDisplay, PlaceholdersUntilTheInitialUpdateThenModelValues)
{
    // The port is pointed at a path that does not exist, so no board can change the words during
    // the test. The variable is set before the view is built and, as locals are destroyed in
    // reverse order, stays set until the view is gone.
    CScopedEnv env("VXB2710_COM1", "/nonexistent/vxb-panel-test");
    CFakePlatform platform;
    CVX2710SFView view(&platform);
    view.show();
    Pump();
    auto text = [&](int id) { return Text(view.Control(id)); };
    // These texts come from the form, not from the registers. Several differ from the values
    // expected further down, such as RSThd at 12 dB against 6 dB, so a first update that did
    // nothing would be noticed.
    EXPECT_EQ(text(1106), "AErle:  30 dB");
    EXPECT_EQ(text(1122), "Reg 0: AAAA");
    EXPECT_EQ(text(1113), "RVol");
    EXPECT_EQ(text(1087), "RSThd: 12 dB");

    view.OnInitialUpdate();
    Pump();
    // The start-up words: a400 2a02 0004 0006 0008 000a.
    const std::map<int, std::string> expected = {
        {1122, "Reg 0: a400"},     {1125, "Reg 1: 2a02"},  {1127, "Reg 2: 0004"},       {1123, "Reg 3: 0006"},
        {1126, "Reg 4: 0008"},     {1128, "Reg 5: 000a"},  {1111, "Mic: enabled"},      {1109, "GB: 0.38 dB/ms"},
        {1113, "RVol: +18 dB"},    {1112, "TVol: 0 dB"},   {1092, "Taps (NEC): 24 ms"}, {1108, "Taps (AEC): 39.5 ms"},
        {1093, "AuNECD: enabled"}, {1087, "RSThd: 6 dB"},  {1105, "NseRmp: 3 dB/s"},    {1100, "HDly: 200 ms"},
        {1101, "HHold: disabled"}, {1096, "TDSRmp: slow"}, {1099, "TSMde: squelch"},    {1097, "TSAtt: 18 dB"},
        {1110, "PCSen: high"},     {1095, "TDbtS: 0 dB"},  {1094, "TSThd: 15 dB"},      {1098, "TSBias: 18 dB"},
        {1106, "AErle: 24 dB"},    {1107, "AFNse: zero"},  {1090, "NErle: 24 dB"},      {1091, "NFNse: zero"},
        {1104, "THDet: 6 dB"},     {1103, "RHDet: 6 dB"},  {1102, "IdlTx: disabled"},   {1088, "RDbtS: 0 dB"},
        {1089, "RDSRmp: slow"},
    };
    // The labels are decoded from the start-up words. In a400, RVol is bits 11..8, which hold 4,
    // shown as +18 dB; in 2a02 the digit a gives TVol 10, shown as 0 dB.
    for (const auto& [id, shown] : expected)
        EXPECT_EQ(text(id), shown) << id;
    // Enable boxes work the other way round from their field: 1001 is checked because AECD, which
    // switches its block off, is 0.
    for (int id : {1001, 1005, 1077, 1084, 1086})
        EXPECT_TRUE(IsChecked(view.Control(id))) << id;
    for (int id : {1078, 1079, 1080, 1081, 1082, 1083})
        EXPECT_FALSE(IsChecked(view.Control(id))) << id;
    EXPECT_TRUE(IsChecked(view.Control(1002)));
    EXPECT_TRUE(IsChecked(view.Control(1006)));
    // The sliders run opposite to the field, at 15 - value: RVol 4 puts 1138 at 11, and TVol 10
    // puts 1137 at 5. The list 103 is not reversed, so its index is RVol's value itself, 4.
    EXPECT_EQ(qobject_cast<QSlider*>(view.Control(1138))->value(), 11);
    EXPECT_EQ(qobject_cast<QSlider*>(view.Control(1137))->value(), 5);
    EXPECT_EQ(qobject_cast<QComboBox*>(view.Control(103))->currentIndex(), 4);
}

TEST(PanelFirstDisplay, InitialUpdateRunsOnce)
{
    CScopedEnv env("VXB2710_COM1", "/nonexistent/vxb-panel-test");
    CFakePlatform platform;
    CVX2710SFView view(&platform);
    view.OnInitialUpdate();
    Pump();
    // The label is overwritten behind the view's back, so a second full update would show itself
    // by putting the AErle text back.
    view.Control(1106)->setProperty("text", "untouched");
    view.OnInitialUpdate();
    Pump();
    EXPECT_EQ(Text(view.Control(1106)), "untouched");
}

class PanelRefresh : public CViewFixture
{
};

TEST_F(PanelRefresh, NothingFlaggedLeavesControlsButRedoesRegisterWords)
{
    // Both labels are spoiled without touching the registers. The refresh then finds no changed
    // field and leaves 1106 alone, but rewrites the register words regardless, which restores
    // 1122.
    qobject_cast<QLabel*>(Control(1106))->setText("stale");
    qobject_cast<QLabel*>(Control(1122))->setText("stale");
    m_pView->PostRefresh(0);
    Pump();
    EXPECT_EQ(TextOf(1106), "stale");
    EXPECT_EQ(TextOf(1122), "Reg 0: a400");
}

TEST_F(PanelRefresh, DisableFlagGreysItsBlockAndUnchecksItsBox)
{
    // Setting the field only requests a refresh; the controls change when Pump() lets the event
    // loop run it.
    ASSERT_EQ(m_pView->GetProcessor().SetBitfield("HDD", 1, 0), 0);
    Pump();
    EXPECT_FALSE(IsChecked(Control(1084)));
    for (int id = 1100; id <= 1104; ++id)
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    // The block's own box stays enabled while the rest is grey, or the user could not switch the
    // block on again.
    EXPECT_TRUE(Control(1084)->isEnabled());

    m_pView->GetProcessor().SetBitfield("HDD", 0, 0);
    Pump();
    EXPECT_TRUE(IsChecked(Control(1084)));
    for (int id = 1100; id <= 1104; ++id)
        EXPECT_TRUE(Control(id)->isEnabled()) << id;
}

TEST_F(PanelRefresh, ValuesShowInLabelsSlidersListsAndRadios)
{
    CCommandProcessor& processor = m_pView->GetProcessor();
    // All the fields are set before a single Pump(), so one refresh has to bring every kind of
    // control up to date.
    processor.SetBitfield("RVol", 15, 0);
    processor.SetBitfield("TVol", 11, 0);
    processor.SetBitfield("RSThd", 1, 0);
    processor.SetBitfield("Taps", 1, 0);
    processor.SetBitfield("NCC", 2, 0);
    processor.SetBitfield("ASdt", 3, 0);
    processor.SetBitfield("APCD", 1, 0);
    Pump();
    EXPECT_EQ(TextOf(1113), "RVol: mute");
    // The reversed slider scale again: RVol 15 gives 15 - 15 = 0, and TVol 11 gives 15 - 11 = 4.
    EXPECT_EQ(qobject_cast<QSlider*>(Control(1138))->value(), 0);
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(103))->currentText(), "mute");
    EXPECT_EQ(TextOf(1112), "TVol: -3 dB");
    EXPECT_EQ(qobject_cast<QSlider*>(Control(1137))->value(), 4);
    EXPECT_EQ(TextOf(1087), "RSThd: 9 dB");
    // One field drives both labels, which share out a fixed total: 24 + 39.5 ms at the start and
    // 16 + 47.5 ms now, 63.5 ms each time.
    EXPECT_EQ(TextOf(1092), "Taps (NEC): 16 ms");
    EXPECT_EQ(TextOf(1108), "Taps (AEC): 47.5 ms");
    EXPECT_FALSE(IsChecked(Control(1006)));
    EXPECT_TRUE(IsChecked(Control(1008)));
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(108))->currentIndex(), 3);
    EXPECT_TRUE(IsChecked(Control(1081)));
    EXPECT_EQ(TextOf(1125), "Reg 1: 1b42");
}

TEST_F(PanelRefresh, RawValueWithoutButtonOrTextShowsNoneAndError)
{
    // A raw register write can hold 3 in a field limited to 0..2.
    m_pView->GetProcessor().GetBank()->SetRegister(0, 0xa400 | (3 << 5), 1);
    // The words become a460 and 3004, putting 3 into ACC and RSThd. Writing to the bank directly
    // does not go through the processor's SetBitfield, so the test asks for the refresh itself.
    m_pView->GetProcessor().GetBank()->SetRegister(2, 0x0004 | (3 << 12), 1);
    m_pView->PostRefresh(0);
    Pump();
    // ACC has buttons for 0, 1 and 2 only. With the value at 3 all of them must be off, because
    // one left on would claim a setting that the register does not hold.
    for (int id : {1002, 1003, 1004})
        EXPECT_FALSE(IsChecked(Control(id))) << id;
    EXPECT_EQ(TextOf(1087), "RSThd: error");

    // The group takes a button again afterwards.
    m_pView->GetProcessor().SetBitfield("ACC", 1, 0);
    Pump();
    EXPECT_TRUE(IsChecked(Control(1003)));
}

namespace
{
// Counts the events of our own types that reach a widget.
class CCustomEventCounter : public QObject
{
public:
    int m_nEvents = 0;
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        // Qt reserves the types from QEvent::User upwards for applications, so its own paint,
        // timer and queued-call events are not counted.
        if (pEvent->type() >= QEvent::User)
            ++m_nEvents;
        // Returning false passes the event on to the view; returning true would swallow the
        // refresh that the test waits for.
        return false;
    }
};
}

TEST_F(PanelRefresh, RequestsWhileOnePendsAddNothingAndItShowsEveryChange)
{
    CCustomEventCounter counter;
    m_pView->installEventFilter(&counter);
    CRegisterBank& bank = *m_pView->GetProcessor().GetBank();
    // Words stored whole, as the board's read-backs store them, each with
    // its request; the refresh itself finds what changed.
    bank.SetRegister(0, 0xa500, 1);
    m_pView->PostRefresh(0);
    bank.SetRegister(1, 0x2b02, 1);
    m_pView->PostRefresh(0);
    m_pView->GetProcessor().SetBitfield("AECD", 1, 0);
    Pump();
    // Three requests were made, two by PostRefresh and one through SetBitfield, but while the
    // first was waiting the others queued no event. That single refresh still has to show all
    // three changes, including those stored after it was requested.
    EXPECT_EQ(counter.m_nEvents, 1);
    EXPECT_EQ(TextOf(1113), "RVol: +15 dB");
    EXPECT_EQ(TextOf(1125), "Reg 1: 2b02");
    EXPECT_FALSE(IsChecked(Control(1001)));

    // Nothing is left for a later refresh to find.
    qobject_cast<QLabel*>(Control(1106))->setText("stale");
    m_pView->PostRefresh(0);
    Pump();
    // The count runs on from before, so 2 means one more event. The stale label then shows that
    // the first refresh had used up every change.
    EXPECT_EQ(counter.m_nEvents, 2);
    EXPECT_EQ(TextOf(1106), "stale");
    m_pView->removeEventFilter(&counter);
}

namespace
{
// Records the rectangles the view is asked to paint.
class CPaintRecorder : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        // Only the view is watched, so repaints of the child controls by themselves are not
        // recorded. The event is passed on, and the view paints as usual.
        if (pEvent->type() == QEvent::Paint)
            m_aRects.push_back(static_cast<QPaintEvent*>(pEvent)->rect());
        return false;
    }
    // One event has to cover the whole area; several partial repaints are not added up, so small
    // updates around changed labels do not count as a redraw of the diagram.
    bool PaintedWhole(const QRect& whole) const
    {
        for (const QRect& rect : m_aRects)
        {
            if (rect.contains(whole))
                return true;
        }
        return false;
    }
    std::vector<QRect> m_aRects;
};
}

TEST_F(PanelRefresh, DiagramIsRedrawnForItsFourSwitchesOnly)
{
    CPaintRecorder recorder;
    m_pView->installEventFilter(&recorder);
    struct SCase
    {
        const char* pszField;
        int nValue;
        bool bWhole;
    };
    // RVol and HDD change controls but not the diagram, so they must not cause a full repaint.
    // Each case sets a different field, so the ones before it can keep their new values.
    const SCase cases[] = {
        {"RVol", 9, false}, {"HDD", 1, false}, {"AECD", 1, true},
        {"NECD", 1, true},  {"ASdt", 2, true}, {"NSdt", 1, true},
    };
    for (const SCase& c : cases)
    {
        // Repaints still waiting from the start or the previous case are let through before the
        // list is cleared, or they would be put down to this case.
        Pump();
        recorder.m_aRects.clear();
        m_pView->GetProcessor().SetBitfield(c.pszField, c.nValue, 0);
        Pump();
        EXPECT_EQ(recorder.PaintedWhole(m_pView->rect()), c.bWhole) << c.pszField;
    }
    m_pView->removeEventFilter(&recorder);
}

TEST_F(PanelForm, GroupBoxFramesRunAboveTheControlsTheySurround)
{
    for (const SPanelControlDef& box : PanelControlDefs())
    {
        if (box.eKind != EPanelKind::GroupBox)
            continue;
        QWidget* boxWidget = Control(box.nId);
        // Only what the box paints itself, on a clear image.
        QImage image(boxWidget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so the pixels outside the box's own
        // drawing stay transparent and can be told apart by their alpha.
        boxWidget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The scan runs down a column close to the right edge, where the first painted pixel is
        // the frame's top line as long as the caption does not reach that far. An image 150 wide
        // is scanned at column 147.
        const int column = image.width() - 3;
        int frameTop = -1;
        for (int y = 0; y < image.height() && frameTop < 0; ++y)
        {
            if (qAlpha(image.pixel(column, y)) != 0)
                frameTop = y;
        }
        ASSERT_GE(frameTop, 0) << box.nId << ": no frame drawn";
        const QRect area = boxWidget->geometry();
        for (const SPanelControlDef& def : PanelControlDefs())
        {
            // Terminals have no id to look up, and other group boxes are not controls that this
            // frame surrounds.
            if (def.nId == box.nId || def.eKind == EPanelKind::GroupBox || def.nId == -1)
                continue;
            const QRect control = Control(def.nId)->geometry();
            // Both rectangles are in the coordinates of the shared parent, and a control that is
            // only partly inside the box is not tested.
            if (area.contains(control))
            {
                // frameTop counts from the top of the box, so it is moved into the parent's
                // coordinates first: a box at 100 with its frame 6 pixels down has its line at
                // 106, and a control inside must start below that.
                EXPECT_LT(area.top() + frameTop, control.top()) << "frame of " << box.nId << " crosses " << def.nId;
            }
        }
    }
}

TEST_F(PanelForm, EveryOperableControlHasAnAccessibleNameOfItsBlockAndField)
{
    std::set<QString> names;
    for (const SPanelControlDef& def : PanelControlDefs())
    {
        switch (def.eKind)
        {
        case EPanelKind::List:
        case EPanelKind::Slider:
        case EPanelKind::EnableBox:
        case EPanelKind::FlagBox:
        case EPanelKind::PushRadio:
        case EPanelKind::Button:
            break;
        default:
            // This goes on with the next control: labels, frames, group boxes and terminals are
            // not operated, so they need no name here.
            continue;
        }
        const QString name = Control(def.nId)->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << def.nId;
        // insert() reports false in second when the name is already in the set, so two controls
        // that a screen reader could not tell apart fail here.
        EXPECT_TRUE(names.insert(name).second) << def.nId << " shares its name " << name.toStdString();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(def.nId));
        ASSERT_NE(accessible, nullptr) << def.nId;
        // Qt names a list by its current item on Linux, where the label
        // relation is meant to say what it is; the description says it too.
        if (def.eKind == EPanelKind::List)
            EXPECT_EQ(accessible->text(QAccessible::Description), name) << def.nId;
        else
            EXPECT_EQ(accessible->text(QAccessible::Name), name) << def.nId;
    }
    struct SCase
    {
        int id;
        const char* pszName;
    };
    // The block's name comes first because captions repeat: 1003 and 1007 both read Clear and
    // differ only in their canceller.
    const SCase cases[] = {
        {1003, "Acoustic echo canceller: coefficient control, Clear"},
        {1007, "Network echo canceller: coefficient control, Clear"},
        {1138, "Receive volume: RVol"},
        {107, "Network sidetone: NSdt"},
        {1001, "Acoustic echo canceller: Enable (AECD)"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Control(c.id)->accessibleName(), c.pszName);
}
