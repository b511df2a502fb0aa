#include "support/DrivenClock.h"
#include "support/ViewFixture.h"

#include "panel/DiagramPainter.h"
#include "panel/DisplayTable.h"

#include "console/ControlIds.h"
#include "console/DebuggerDlg.h"
#include "console/DifferenceMarks.h"
#include "console/ShowCadence.h"
#include "panel/PanelGroupBox.h"

#include <QAction>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testsupport::CDrivenClock;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace
{
// Records what every widget of the panel (the view and its controls) is
// asked to paint.
class CPanelPaints : public QObject
{
public:
    explicit CPanelPaints(QWidget* pView) : m_pView(pView)
    {
        m_pView->installEventFilter(this);
        for (QWidget* child : m_pView->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    ~CPanelPaints() override
    {
        m_pView->removeEventFilter(this);
        for (QWidget* child : m_pView->findChildren<QWidget*>())
            child->removeEventFilter(this);
    }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            m_regions[static_cast<QWidget*>(pObject)] += static_cast<QPaintEvent*>(pEvent)->region();
        return false;
    }

    std::set<QWidget*> Painted() const
    {
        std::set<QWidget*> painted;
        for (const auto& [pWidget, region] : m_regions)
            painted.insert(pWidget);
        return painted;
    }
    // Everything painted, in the view's coordinates: a control that is not
    // opaque is painted with what lies under it.
    QRegion Region() const
    {
        QRegion all;
        for (const auto& [pWidget, region] : m_regions)
            all += region.translated(pWidget->mapTo(m_pView, QPoint(0, 0)));
        return all;
    }
    std::string Names() const
    {
        std::ostringstream names;
        for (const auto& [pWidget, region] : m_regions)
            names << pWidget->objectName().toStdString() << "(" << pWidget->metaObject()->className() << ") ";
        return names.str();
    }
    // What one widget was asked to paint, in its own coordinates.
    QRegion RegionOf(QWidget* pWidget) const
    {
        const auto it = m_regions.find(pWidget);
        return it == m_regions.end() ? QRegion() : it->second;
    }
    void Clear() { m_regions.clear(); }

private:
    QWidget* m_pView;
    std::map<QWidget*, QRegion> m_regions;
};

// RVol's row in the display table, and so its group of difference marks.
constexpr std::size_t kRVolRow = 3;

// Counts the changes of every item of a menu bar (a mark set or cleared).
class CActionChanges : public QObject
{
public:
    explicit CActionChanges(QObject& menuBar)
    {
        for (QAction* action : menuBar.findChildren<QAction*>())
            connect(action, &QAction::changed, this, [this] { ++m_nChanges; });
    }
    int m_nChanges = 0;
};

// Counts the events of the view's own types: refresh requests and the
// wakes that bring board lines.
class CViewEvents : public QObject
{
public:
    explicit CViewEvents(QWidget* pView) : m_pView(pView) { m_pView->installEventFilter(this); }
    ~CViewEvents() override { m_pView->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() >= QEvent::User)
            ++m_nEvents;
        return false;
    }
    int m_nEvents = 0;

private:
    QWidget* m_pView;
};

// The controls' rectangles with every difference mark's: a changed field
// may gain or lose its mark in the same refresh.
QRegion WithMarks(const CVX2710SFView& view, const QRegion& controls)
{
    QRegion region = controls;
    const CDifferenceMarks* marks = view.DifferenceMarks();
    for (const std::vector<QRect>& group : marks->Anchors())
    {
        for (const QRect& anchor : group)
            region += marks->MarkRect(anchor).translated(marks->mapTo(&view, QPoint(0, 0)));
    }
    return region;
}

// What the window shows (its backing store) against the whole panel painted
// anew.
::testing::AssertionResult ShowsAsPaintedAnew(QWidget* pView)
{
    const QImage fresh = pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(pView->winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32)
                             .copy(QRect(QPoint(0, 0), fresh.size()));
    if (shown == fresh)
        return ::testing::AssertionSuccess();
    QRect differing;
    for (int y = 0; y < std::min(fresh.height(), shown.height()); ++y)
    {
        for (int x = 0; x < std::min(fresh.width(), shown.width()); ++x)
        {
            if (shown.pixel(x, y) != fresh.pixel(x, y))
                differing |= QRect(x, y, 1, 1);
        }
    }
    return ::testing::AssertionFailure() << "pixels differ within " << differing.x() << "," << differing.y() << " "
                                         << differing.width() << "x" << differing.height() << " (sizes "
                                         << shown.width() << "x" << shown.height() << ", " << fresh.width() << "x"
                                         << fresh.height() << ")";
}

class PanelRepaint : public CViewFixture
{
protected:
    void SetUp() override
    {
        CViewFixture::SetUp();
        Pump();
        m_pView->repaint();
    }

    QRegion WithMarks(const QRegion& controls) const { return ::WithMarks(*m_pView, controls); }
};

// COM1 on a pseudo-terminal, the test playing the board; with the menu bar,
// whose marks the refresh keeps.
class PanelRepaintFromBoard : public CWiredViewFixture
{
protected:
    PanelRepaintFromBoard() : CWiredViewFixture(EMenu::Routed) {}

    void SetUp() override
    {
        CWiredViewFixture::SetUp();
        Pump();
        // From the whole panel painted: the first paint of a new window can
        // show the RVol slider's ticks in another colour than it has once
        // the window has settled.
        m_pView->repaint();
    }

    // The board's echo of a write of this word, shown once the refresh has
    // put it on the panel and the window has painted.
    void Echo(unsigned word)
    {
        char line[32];
        std::snprintf(line, sizeof line, "wr %04x\r\n>", word);
        BoardSends(line);
        WaitShown(word);
    }
    void WaitShown(unsigned word)
    {
        char text[32];
        const int reg = static_cast<int>(word >> 1) & 7;
        std::snprintf(text, sizeof text, "Reg %d: %04x", reg, word);
        ASSERT_TRUE(PumpUntil([&] { return TextOf(kRegisterWordLabels[static_cast<std::size_t>(reg)]) == text; }))
            << text;
        Pump();
    }
};

TEST_F(PanelRepaint, ARefreshThatChangesNothingPaintsNothing)
{
    CPanelPaints paints(m_pView.get());
    m_pView->PostRefresh(0);
    Pump();
    EXPECT_TRUE(paints.Painted().empty()) << paints.Names();
}

TEST_F(PanelRepaint, ALabelsChangePaintsThatLabelAndItsRegisterWordOnly)
{
    // Each a field of a label, with the label and its register's word label.
    struct SCase
    {
        const char* pszField;
        int nValue;
        int nLabel;
        int nRegisterLabel;
    };
    const SCase cases[] = {
        {"THDet", 1, 1104, 1125},
        {"NErle", 1, 1090, 1126},
        {"Mic", 0, 1111, 1122},
        {"TSAtt", 2, 1097, 1123},
    };
    for (const SCase& c : cases)
    {
        ASSERT_NE(Get(c.pszField), c.nValue) << c.pszField;
        CPanelPaints paints(m_pView.get());
        ASSERT_EQ(Processor().SetBitfield(c.pszField, c.nValue, 1), 0) << c.pszField;
        Pump();
        EXPECT_TRUE(paints.Painted().count(Control(c.nLabel))) << c.pszField << ": " << paints.Names();
        EXPECT_TRUE(paints.Painted().count(Control(c.nRegisterLabel))) << c.pszField << ": " << paints.Names();
        const QRegion labels = QRegion(Control(c.nLabel)->geometry()).united(Control(c.nRegisterLabel)->geometry());
        EXPECT_TRUE(paints.Region().subtracted(WithMarks(labels)).isEmpty()) << c.pszField << ": " << paints.Names();
    }
}

TEST_F(PanelRepaint, AVolumeChangePaintsItsCaptionAndSliderNotThePanel)
{
    // The echo of every "wr" of register 0 changes RVol, its caption, its
    // slider and the register word; the rest of the panel stays as it is.
    CPanelPaints paints(m_pView.get());
    ASSERT_EQ(Processor().SetBitfield("RVol", 9, 1), 0);
    Pump();
    EXPECT_TRUE(paints.Painted().count(Control(1138))) << paints.Names();
    EXPECT_TRUE(paints.Painted().count(Control(1122))) << paints.Names();
    const QRegion changed = QRegion(Control(1113)->geometry()).united(Control(1122)->geometry());
    EXPECT_TRUE(paints.Region().subtracted(WithMarks(changed)).isEmpty()) << paints.Names();
}

TEST_F(PanelRepaint, ACaptionChangePaintsItsRowNotTheWholeBox)
{
    // The slider under the caption moves with it, and the box beneath the
    // slider and beside the row's difference marks paints there; the rest of
    // the box is left alone.
    auto* box = qobject_cast<CPanelGroupBox*>(Control(kIdRVolGroup));
    ASSERT_NE(box, nullptr);
    CPanelPaints paints(m_pView.get());
    ASSERT_EQ(Processor().SetBitfield("RVol", 15, 1), 0);
    Pump();
    ASSERT_EQ(TextOf(kIdRVolGroup), "RVol: mute");
    const QPoint origin = box->pos();
    const QRegion row = QRect(0, 0, box->width(), box->fontMetrics().height());
    QRegion allowed = row.translated(origin) + Control(kIdRVolSlider)->geometry();
    // The marks repaint one rectangle round the marks that change.
    const CDifferenceMarks* marks = m_pView->DifferenceMarks();
    QRect rowMarks;
    for (const QRect& anchor : marks->Anchors()[kRVolRow])
        rowMarks |= marks->MarkRect(anchor).translated(marks->pos());
    allowed += rowMarks;
    allowed = allowed.translated(-origin) & box->rect();
    ASSERT_FALSE(QRegion(box->rect()).subtracted(allowed).isEmpty());
    EXPECT_TRUE(paints.RegionOf(box).intersects(row));
    const QRect outside = paints.RegionOf(box).subtracted(allowed).boundingRect();
    EXPECT_TRUE(outside.isEmpty()) << outside.x() << "," << outside.y() << " " << outside.width() << "x"
                                   << outside.height();
}

TEST_F(PanelRepaint, ASwitchThatLeavesEveryPathsColourLeavesTheDiagramAlone)
{
    // NSdt 1 and 2 both draw the network sidetone's path black: only its
    // list and the register word change.
    ASSERT_EQ(Processor().SetBitfield("NSdt", 1, 1), 0);
    Pump();
    CPanelPaints paints(m_pView.get());
    ASSERT_EQ(Processor().SetBitfield("NSdt", 2, 1), 0);
    Pump();
    const QRegion changed = QRegion(Control(kIdNSdtList)->geometry()).united(Control(kIdRegister5Label)->geometry());
    EXPECT_TRUE(paints.Painted().count(Control(kIdNSdtList))) << paints.Names();
    EXPECT_TRUE(paints.Region().subtracted(WithMarks(changed)).isEmpty()) << paints.Names();
}

TEST_F(PanelRepaintFromBoard, ValuesTheBoardRepeatsTouchNothing)
{
    // Each of these refreshes finds every value as the panel shows it: no
    // widget paints and no menu mark is set again.
    struct SCase
    {
        const char* pszName;
        std::function<void()> change;
    };
    const SCase cases[] = {
        {"every field flagged", [this] { Processor().RefreshAll(); }},
        {"an echo of the word held", [this] { BoardSends("wr a400\r\n>"); }},
        {"a read-back of the word held", [this] { BoardReadBack({"a400"}); }},
        {"nothing flagged", [this] { m_pView->PostRefresh(0); }},
    };
    for (const SCase& c : cases)
    {
        CPanelPaints paints(m_pView.get());
        CActionChanges changes(m_menuBar);
        CViewEvents events(m_pView.get());
        c.change();
        // The view heard of it (a refresh or a line posted), and a held
        // refresh has had its time.
        ASSERT_TRUE(PumpUntil([&] { return events.m_nEvents > 0; })) << c.pszName;
        testsupport::PumpFor(std::chrono::milliseconds(200));
        Pump();
        EXPECT_TRUE(paints.Painted().empty()) << c.pszName << ": " << paints.Names();
        EXPECT_EQ(changes.m_nChanges, 0) << c.pszName;
    }
}

TEST_F(PanelRepaintFromBoard, ChangesFromTheBoardShowAsThePanelPaintedAnew)
{
    // Each word the board echoes changes what the panel shows a different
    // way; what the window shows afterwards is what a full paint shows.
    struct SCase
    {
        unsigned nWord;
        const char* pszWhat;
    };
    const SCase cases[] = {
        {0xa500, "RVol's caption and slider; its difference mark appears"},
        {0xaf00, "RVol's caption shorter (mute)"},
        {0xa400, "RVol back to power-up; the mark goes"},
        {0x2b02, "TVol's caption and slider"},
        {0x6b02, "THDet: a label inside a box"},
        {0x020a, "AECD: a path turns gray, its block greys"},
        {0x002a, "NSdt 2: a path turns black"},
        {0x001a, "NSdt 1: no path changes colour"},
        {0x000a, "register 5 back to power-up"},
    };
    ASSERT_TRUE(ShowsAsPaintedAnew(m_pView.get()));
    for (const SCase& c : cases)
    {
        Echo(c.nWord);
        EXPECT_TRUE(ShowsAsPaintedAnew(m_pView.get())) << c.pszWhat;
    }
    // The words were shown, not skipped.
    EXPECT_EQ(TextOf(kIdTVolGroup), "TVol: -3 dB");
    EXPECT_TRUE(m_pView->DifferenceMarks()->IsMarked(9));
}

TEST_F(PanelRepaint, PartsPaintedAgainWhereThePathsRunShowThem)
{
    // As an expose of a few pixels does: every line's start and its head's
    // back corners, and the junctions, painted again on their own.
    const SDiagram diagram = LayoutDiagram([this](int id) { return Control(id)->geometry(); }, m_pView->rect(),
                                           [this](const char* field) { return Get(field); });
    QRegion parts;
    const auto part = [&parts](const QPoint& point) { parts += QRect(point - QPoint(1, 1), QSize(3, 3)); };
    for (const SDiagramLine& line : diagram.lines)
    {
        const SArrowHead head = ArrowHead(line.points[line.points.size() - 2], line.points.back());
        part(line.points.front());
        part(head.p0);
        part(head.p2);
    }
    part(diagram.receiveJunction + QPoint(kJunctionSize / 2, 1));
    part(diagram.transmitJunction + QPoint(1, kJunctionSize / 2));
    for (const QRect& rect : parts)
        m_pView->update(rect);
    Pump();
    EXPECT_TRUE(ShowsAsPaintedAnew(m_pView.get()));
}
}

namespace
{
// The board playing register 0's echoes ("wr a400", "wr a500") with the
// view's refreshes timed by the test.
class PanelRefreshCadence : public PanelRepaintFromBoard
{
protected:
    void SetUp() override
    {
        PanelRepaintFromBoard::SetUp();
        auto clock = std::make_unique<CDrivenClock>();
        m_pClock = clock.get();
        m_pView->SetRefreshClock(std::move(clock));
        // Long after the refreshes of the set-up.
        m_nNowMs = 1000000;
        m_pClock->MoveTo(m_nNowMs);
    }

    // An echo the panel holds: it came soon after the one shown at once.
    void HeldEcho(unsigned shown, unsigned held)
    {
        m_nNowMs += 10 * CShowCadence::kLongestHoldMs;
        m_pClock->MoveTo(m_nNowMs);
        Echo(shown);
        m_nNowMs += 5;
        m_pClock->MoveTo(m_nNowMs);
        const int asked = m_pClock->Asked();
        char line[32];
        std::snprintf(line, sizeof line, "wr %04x\r\n>", held);
        BoardSends(line);
        ASSERT_TRUE(PumpUntil([&] { return m_pClock->Asked() > asked && Register(0) == static_cast<int>(held); }));
        Pump();
    }

    // Every register word label shows the bank's word.
    ::testing::AssertionResult ShowsTheBank()
    {
        for (int n = 0; n < static_cast<int>(kRegisterWordLabels.size()); ++n)
        {
            char text[32];
            std::snprintf(text, sizeof text, "Reg %d: %04x", n, static_cast<unsigned>(Register(n)));
            const std::string shown = TextOf(kRegisterWordLabels[static_cast<std::size_t>(n)]);
            if (shown != text)
                return ::testing::AssertionFailure() << shown << " where the bank holds " << text;
        }
        return ::testing::AssertionSuccess();
    }

    CDrivenClock* m_pClock = nullptr;
    qint64 m_nNowMs = 0;
};

TEST_F(PanelRefreshCadence, WhatTheUserDoesShowsAtOnceDuringAHeldBoardRefresh)
{
    // Each while the board's echo waits for its hold: the panel shows the
    // user's change and the echo at the next pass of the event loop, with
    // the clock standing still.
    struct SCase
    {
        const char* pszWhat;
        std::function<void()> act;
        // What only the refresh shows of the change.
        std::function<std::string()> shown;
    };
    const SCase cases[] = {
        {"a click on a box", [this] { QTest::mouseClick(Control(kIdAecdBox), Qt::LeftButton); },
         [this] { return std::string(Control(kIdAErleLabel)->isEnabled() ? "enabled" : "disabled"); }},
        {"a menu item", [this] { m_pMenu->Action(32853)->trigger(); }, [this] { return TextOf(1101); }},
        {"a key on a slider", [this] { QTest::keyClick(Control(kIdTVolSlider), Qt::Key_Left); },
         [this] { return TextOf(kIdTVolGroup); }},
    };
    for (const SCase& c : cases)
    {
        HeldEcho(0xa500, 0xa400);
        ASSERT_FALSE(ShowsTheBank()) << c.pszWhat << ": the echo was not held";
        const std::string before = c.shown();
        const int asked = m_pClock->Asked();
        c.act();
        Pump();
        EXPECT_NE(c.shown(), before) << c.pszWhat;
        EXPECT_TRUE(ShowsTheBank()) << c.pszWhat;
        EXPECT_EQ(m_pClock->Asked(), asked) << c.pszWhat;
        EXPECT_TRUE(ShowsAsPaintedAnew(m_pView.get())) << c.pszWhat;
    }
}

TEST_F(PanelRefreshCadence, BoardLinesKeepTheirHoldAndShowTheLatestWordAtItsEnd)
{
    HeldEcho(0xa500, 0xa400);
    // More echoes during the hold ask for no hold of their own.
    const int asked = m_pClock->Asked();
    BoardSends("wr a500\r\n>wr a400\r\n>wr af00\r\n>");
    ASSERT_TRUE(PumpUntil([&] { return Register(0) == 0xaf00; }));
    testsupport::PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_pClock->Asked(), asked);
    EXPECT_EQ(TextOf(kRegisterWordLabels[0]), "Reg 0: a500") << "the word shown at once";
    m_pClock->MoveTo(m_nNowMs + CShowCadence::kShortestHoldMs);
    Pump();
    EXPECT_TRUE(ShowsTheBank());
    EXPECT_EQ(TextOf(kRegisterWordLabels[0]), "Reg 0: af00");
    EXPECT_EQ(TextOf(kIdRVolGroup), "RVol: mute");

    // After a refresh the user asked for cut a hold short, the board's next
    // echo waits for a hold again.
    HeldEcho(0xa500, 0xa400);
    QTest::mouseClick(Control(kIdHwlDBox), Qt::LeftButton);
    Pump();
    ASSERT_TRUE(ShowsTheBank());
    const int afterClick = m_pClock->Asked();
    BoardSends("wr a500\r\n>");
    ASSERT_TRUE(PumpUntil([&] { return m_pClock->Asked() > afterClick; }));
    Pump();
    EXPECT_EQ(TextOf(kRegisterWordLabels[0]), "Reg 0: a400");
    // The hold cut short comes due first and runs nothing; the new one shows
    // the echo.
    m_pClock->MoveTo(m_nNowMs + CShowCadence::kLongestHoldMs);
    Pump();
    EXPECT_EQ(TextOf(kRegisterWordLabels[0]), "Reg 0: a500");
    EXPECT_TRUE(ShowsTheBank());
}

// The console open, its shows timed by a second clock the test moves.
class PanelFollowsTheConsole : public PanelRefreshCadence
{
protected:
    void SetUp() override
    {
        PanelRefreshCadence::SetUp();
        auto clock = std::make_unique<CDrivenClock>();
        m_pShowClock = clock.get();
        m_pView->SetShowClock(std::move(clock));
        m_pShowClock->MoveTo(m_nNowMs);
        m_pView->OpenConsole();
        ASSERT_TRUE(m_pView->GetDebuggerDlg()->HasWindow());
        Pump();
    }

    void MoveBothTo(qint64 nowMs)
    {
        m_nNowMs = nowMs;
        m_pShowClock->MoveTo(nowMs);
        m_pClock->MoveTo(nowMs);
    }

    // The board sends lines soon after an echo shown at once, while a text
    // line holds the console's show: their words wait for it, and the panel
    // for its own hold, which has not ended when the show comes.
    void SendDuringAHeldShow(const std::string& lines)
    {
        MoveBothTo(m_nNowMs + 10 * CShowCadence::kLongestHoldMs);
        Echo(0xa500);
        MoveBothTo(m_nNowMs + 5);
        const int shows = m_pShowClock->Asked();
        BoardSends("Heartbeat 7\r\n>");
        ASSERT_TRUE(PumpUntil([&] { return m_pShowClock->Asked() > shows; }));
        BoardSends(lines);
        // Ample time for the receive thread to have stored a word that did
        // not wait.
        ASSERT_TRUE(PumpUntil([&] { return m_pty.Unread() == 0; }));
        testsupport::PumpFor(std::chrono::milliseconds(200));
        ASSERT_EQ(Register(0), 0xa500) << lines << ": the words did not wait for the show";
    }

    void ShowTheConsole() { m_pShowClock->MoveTo(m_pShowClock->DueMs()); }

    // Board lines that keep coming: the panel's refreshes held by the
    // longest hold, and the console's shows too, the next one timed by the
    // last. Returns the word the panel shows.
    unsigned KeepLinesComing()
    {
        // The panel's holds grow with the console's window closed, each
        // echo coming during the hold of the one before.
        m_pView->GetDebuggerDlg()->Window()->close();
        Pump();
        MoveBothTo(m_nNowMs + 10 * CShowCadence::kLongestHoldMs);
        unsigned word = 0xa500;
        Echo(word);
        char line[32];
        for (int hold = CShowCadence::kShortestHoldMs; hold <= CShowCadence::kLongestHoldMs; hold *= 2)
        {
            MoveBothTo(m_nNowMs + 5);
            word ^= 0x0100;
            const int asked = m_pClock->Asked();
            std::snprintf(line, sizeof line, "wr %04x\r\n>", word);
            BoardSends(line);
            EXPECT_TRUE(PumpUntil([&] { return m_pClock->Asked() > asked && Register(0) == static_cast<int>(word); }));
            MoveBothTo(m_pClock->DueMs());
            WaitShown(word);
        }
        // Then the console's: a line and an echo for each of its holds,
        // until a show at the longest hold has timed the next.
        m_pView->OpenConsole();
        Pump();
        for (int n = 0; n < 16 && !(n > 4 && m_pShowClock->Waiting()); ++n)
        {
            word ^= 0x0100;
            std::snprintf(line, sizeof line, "wr %04x\r\n>", word);
            BoardSends(std::string("Heartbeat 9\r\n>") + line);
            // Time for the receive thread to queue the lines.
            EXPECT_TRUE(PumpUntil([&] { return m_pty.Unread() == 0; }));
            testsupport::PumpFor(std::chrono::milliseconds(50));
            if (m_pShowClock->Waiting())
                MoveBothTo(m_pShowClock->DueMs());
            EXPECT_TRUE(PumpUntil([&] { return Register(0) == static_cast<int>(word); }));
        }
        Pump();
        return word;
    }

    CDrivenClock* m_pShowClock = nullptr;
};

TEST_F(PanelFollowsTheConsole, ABoardRefreshRightAfterAConsoleShowGoesWithIt)
{
    // The panel shows the show's latest word with its own clock standing
    // still and no hold of its own.
    struct SCase
    {
        const char* pszLines;
        unsigned latest;
    };
    const SCase cases[] = {
        {"wr a400\r\n>", 0xa400},
        {"Tone receiver idle\r\n>Heartbeat 8\r\n>wr af00\r\n>", 0xaf00},
    };
    for (const SCase& c : cases)
    {
        SendDuringAHeldShow(c.pszLines);
        const int asked = m_pClock->Asked();
        ShowTheConsole();
        char text[32];
        std::snprintf(text, sizeof text, "Reg 0: %04x", c.latest);
        EXPECT_TRUE(PumpUntil([&] { return TextOf(kRegisterWordLabels[0]) == text; })) << c.pszLines;
        Pump();
        EXPECT_TRUE(ShowsTheBank()) << c.pszLines;
        EXPECT_EQ(m_pClock->Asked(), asked) << c.pszLines;
        EXPECT_TRUE(ShowsAsPaintedAnew(m_pView.get())) << c.pszLines;
    }
}

TEST_F(PanelFollowsTheConsole, WithNoConsoleShowSinceTheLastRefreshTheBoardsNextKeepsItsHold)
{
    SendDuringAHeldShow("wr a400\r\n>");
    ShowTheConsole();
    ASSERT_TRUE(PumpUntil([&] { return TextOf(kRegisterWordLabels[0]) == "Reg 0: a400"; }));
    // With the console window closed no show comes; the refresh that went
    // with the last one lets the next board refresh skip no hold.
    m_pView->GetDebuggerDlg()->Window()->close();
    Pump();
    const int asked = m_pClock->Asked();
    BoardSends("wr a500\r\n>");
    ASSERT_TRUE(PumpUntil([&] { return m_pClock->Asked() > asked && Register(0) == 0xa500; }));
    Pump();
    EXPECT_EQ(TextOf(kRegisterWordLabels[0]), "Reg 0: a400");
    m_pClock->MoveTo(m_nNowMs + CShowCadence::kLongestHoldMs);
    Pump();
    EXPECT_EQ(TextOf(kRegisterWordLabels[0]), "Reg 0: a500");
    EXPECT_TRUE(ShowsTheBank());
}

TEST_F(PanelFollowsTheConsole, WhileTheConsolesNextShowIsTimedABoardRefreshWaitsForItWithoutAHoldOfItsOwn)
{
    // A burst of over a kilobyte is delivered at once and its word stored
    // before the show; the panel shows it with the console's next show, or
    // at once when the user acts meanwhile, its own clock standing still.
    struct SCase
    {
        const char* pszWhat;
        std::function<void()> act;
    };
    const SCase cases[] = {
        {"a click on a box", [this] { QTest::mouseClick(Control(kIdAecdBox), Qt::LeftButton); }},
        {"the console's show", [this] { ShowTheConsole(); }},
    };
    unsigned word = KeepLinesComing();
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(m_pShowClock->Waiting()) << c.pszWhat << ": the console timed no show";
        const std::string before = TextOf(kRegisterWordLabels[0]);
        const int asked = m_pClock->Asked();
        word ^= 0x0100;
        // Over a kilobyte, yet one buffer of the pseudo-terminal's: a longer
        // write may reach the receive thread in pieces on a loaded machine,
        // and a last piece under a kilobyte would wait for the show.
        std::string burst;
        while (burst.size() < 1280)
            burst += "Tone receiver idle, level -42 dBm\r\n>";
        char line[32];
        std::snprintf(line, sizeof line, "wr %04x\r\n>", word);
        BoardSends(burst + line);
        ASSERT_TRUE(PumpUntil([&] { return Register(0) == static_cast<int>(word); }))
            << c.pszWhat << ": the word waited for the show";
        testsupport::PumpFor(std::chrono::milliseconds(100));
        EXPECT_EQ(TextOf(kRegisterWordLabels[0]), before) << c.pszWhat;
        c.act();
        Pump();
        char text[32];
        std::snprintf(text, sizeof text, "Reg 0: %04x", word);
        EXPECT_EQ(TextOf(kRegisterWordLabels[0]), text) << c.pszWhat;
        EXPECT_TRUE(ShowsTheBank()) << c.pszWhat;
        EXPECT_EQ(m_pClock->Asked(), asked) << c.pszWhat;
        EXPECT_TRUE(ShowsAsPaintedAnew(m_pView.get())) << c.pszWhat;
    }
}
}
