// Panel controls driven like a user does, with COM1 on a pseudo-terminal:
// what reaches the wire, and what the refresh shows afterwards.

#include "support/ViewFixture.h"

#include "console/DebuggerDlg.h"
#include "registers/RegisterBank.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSlider>
#include <QWheelEvent>

#include <cstdio>
#include <functional>
#include <set>

using namespace testsupport;

// Drives the panel's controls by mouse, key, wheel and accessibility action, and compares the text
// written to a pseudo-terminal with the model and with what the controls show. An input changes
// the model at once, but the controls follow in a posted refresh, so the tests pump events before
// reading them. Text from the port piles up until ClearReceived, so a second read returns the
// earlier lines too and an exact match also proves that nothing extra was sent. The read-back
// tests go the other way: the test writes the board's lines and waits for the panel or the console
// to show them.
class PanelWire : public CWiredViewFixture
{
};

// AECD is a disable bit, so the box is checked while the bit is 0. Setting bit 9 turns register 5
// from 000a into 020a, and the second click clears it again. The low hex digit is twice the
// register index, here 2 * 5 = a, and stays the same.
TEST_F(PanelWire, EnableBoxWritesItsRegisterThenShowsTheModel)
{
    ASSERT_EQ(Get("AECD"), 0);
    QTest::mouseClick(Control(1001), Qt::LeftButton);
    EXPECT_NE(WaitForWire("wr 020a\r").find("wr 020a\r"), std::string::npos);
    // Read before the events are pumped: the model must already hold the new bit when the line is
    // on the wire.
    EXPECT_EQ(Get("AECD"), 1);
    Pump();
    EXPECT_FALSE(IsChecked(Control(1001)));
    EXPECT_TRUE(Control(1001)->isEnabled());
    // With the function disabled, its labels and its three radios are greyed, while the box itself
    // stays enabled so that it can be switched back.
    for (int id : {1106, 1107, 1108, 1109, 1110, 1002, 1003, 1004})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    EXPECT_EQ(TextOf(1128), "Reg 5: 020a");

    QTest::mouseClick(Control(1001), Qt::LeftButton);
    EXPECT_NE(WaitForWire("wr 000a\r").find("wr 000a\r"), std::string::npos);
    Pump();
    EXPECT_TRUE(IsChecked(Control(1001)));
    EXPECT_TRUE(Control(1106)->isEnabled());
}

// HwlD is bit 15 of register 5: 000a | 8000 = 800a. Unlike the box for AECD, this one is checked
// when its bit is 1.
TEST_F(PanelWire, FlagBoxTogglesItsBit)
{
    QTest::mouseClick(Control(1078), Qt::LeftButton);
    EXPECT_NE(WaitForWire("wr 800a\r").find("wr 800a\r"), std::string::npos);
    Pump();
    EXPECT_EQ(Get("HwlD"), 1);
    EXPECT_TRUE(IsChecked(Control(1078)));
}

TEST_F(PanelWire, BoxFollowsTheModelNotItsOwnState)
{
    // The box shows enabled while the model already says disabled: a click
    // still flips the model's bit, and the refresh shows the result.
    m_pView->GetProcessor().GetBank()->SetRegister(5, 0x020a, 1);
    // No events are pumped after SetRegister, so the box still shows the old state. Pumping here
    // would refresh it and remove the mismatch this test depends on.
    ASSERT_TRUE(IsChecked(Control(1001)));
    QTest::mouseClick(Control(1001), Qt::LeftButton);
    EXPECT_NE(WaitForWire("wr 000a\r").find("wr 000a\r"), std::string::npos);
    Pump();
    EXPECT_TRUE(IsChecked(Control(1001)));
}

TEST_F(PanelWire, EveryWayOfFlippingABoxWritesOneLine)
{
    struct SCase
    {
        const char* pszWay;
        std::function<void(QWidget*)> flip;
    };
    // The three ways run in turn on the same box without resetting the model, so HwlD goes 0, 1,
    // 0, 1 and the expected lines are 800a, 000a, 800a.
    const SCase cases[] = {
        {"mouse", [](QWidget* box) { QTest::mouseClick(box, Qt::LeftButton); }},
        {"space key", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Space); }},
        {"click()", [](QWidget* box) { qobject_cast<QAbstractButton*>(box)->click(); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszWay);
        const int before = Get("HwlD");
        // Without this the line from the previous way would still be in the received text and
        // break the exact comparisons below.
        m_pty.ClearReceived();
        c.flip(Control(1078));
        const std::string line = before ? "wr 000a\r" : "wr 800a\r";
        EXPECT_EQ(WaitForWire("\r"), line);
        Pump();
        // Read again after the refresh: a second write, for instance one caused by the refresh
        // setting the box, would appear here behind the first line.
        EXPECT_EQ(WireNow(), line) << "one line per flip";
        EXPECT_EQ(Get("HwlD"), 1 - before);
        EXPECT_EQ(IsChecked(Control(1078)), before == 0);
    }
}

// The fields are changed in the model, not through the controls. The refresh then sets the boxes
// from the program, and that must not be taken for a click and sent to the board.
TEST_F(PanelWire, RefreshSettingTheBoxesWritesNothing)
{
    m_pView->GetProcessor().SetBitfield("AECD", 1, 1);
    m_pView->GetProcessor().SetBitfield("HwlD", 1, 1);
    Pump();
    EXPECT_FALSE(IsChecked(Control(1001)));
    EXPECT_TRUE(IsChecked(Control(1078)));
    EXPECT_EQ(WireNow(), "");
}

// ACC starts at bit 5 of register 0 and NCC at bit 5 of register 1. ACC = 1 gives a400 | 0020 =
// a420, and NCC = 2 gives 2a02 | 0040 = 2a42.
TEST_F(PanelWire, PushRadiosSetTheirValueAndStayExclusive)
{
    QTest::mouseClick(Control(1003), Qt::LeftButton);
    EXPECT_NE(WaitForWire("wr a420\r").find("wr a420\r"), std::string::npos);
    Pump();
    EXPECT_EQ(Get("ACC"), 1);
    EXPECT_TRUE(IsChecked(Control(1003)));
    EXPECT_FALSE(IsChecked(Control(1002)));
    // The other group keeps its own mark.
    EXPECT_TRUE(IsChecked(Control(1006)));

    QTest::mouseClick(Control(1008), Qt::LeftButton);
    EXPECT_NE(WaitForWire("wr 2a42\r").find("wr 2a42\r"), std::string::npos);
    Pump();
    EXPECT_TRUE(IsChecked(Control(1008)));
    // The click in the second group must leave the mark in the first group alone.
    EXPECT_TRUE(IsChecked(Control(1003)));
}

// ACC is already 0, so the word sent is the unchanged a400. A click on a selected radio still
// counts as a write and is not dropped as a repeat.
TEST_F(PanelWire, PushRadioAlreadySelectedWritesAgain)
{
    ASSERT_TRUE(IsChecked(Control(1002)));
    QTest::mouseClick(Control(1002), Qt::LeftButton);
    EXPECT_NE(WaitForWire("wr a400\r").find("wr a400\r"), std::string::npos);
    Pump();
    EXPECT_TRUE(IsChecked(Control(1002)));
}

// RGain starts at bit 6 of register 4, so the third item, index 2, gives 0008 | 0080 = 0088.
TEST_F(PanelWire, ListSelectionSetsItsField)
{
    auto* list = qobject_cast<QComboBox*>(Control(105));
    ASSERT_TRUE(list);
    list->showPopup();
    QAbstractItemView* items = list->view();
    // The keys go to the popup's item view, so it has to be visible before they are sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return items->isVisible(); }, kDeadlineMs));
    ASSERT_EQ(list->model()->index(2, 0).data().toString(), "9.5 dB");
    // Down twice in the open list, then Enter: one selection of the third item.
    QTest::keyClick(items, Qt::Key_Down);
    QTest::keyClick(items, Qt::Key_Down);
    // Moving the highlight in the open list is not yet a selection, so nothing may be sent before
    // Enter.
    EXPECT_EQ(WireNow(), "");
    QTest::keyClick(items, Qt::Key_Return);
    EXPECT_EQ(WaitForWire("wr 0088\r"), "wr 0088\r");
    EXPECT_EQ(Get("RGain"), 2);
    Pump();
    EXPECT_EQ(list->currentIndex(), 2);
}

TEST_F(PanelWire, RefreshSettingAListWritesNothing)
{
    m_pView->GetProcessor().SetBitfield("ASdt", 2, 1);
    Pump();
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(108))->currentIndex(), 2);
    EXPECT_EQ(WireNow(), "");
}

// The slider runs opposite to the field: position = 15 - RVol. At the start RVol is 4 and the
// position 11; at the left end the position is 0 and RVol 15, which is shown as mute.
TEST_F(PanelWire, SliderDragFollowsInTheModelAndWritesOnceAtTheRelease)
{
    auto* slider = qobject_cast<QSlider*>(Control(1138));
    ASSERT_TRUE(slider);
    ASSERT_EQ(slider->value(), 11);
    const QPoint start = testsupport::SliderHandleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    ASSERT_TRUE(slider->isSliderDown());
    std::set<std::string> captions;
    // Small steps with a refresh after each let the captions of the positions in between be
    // collected. One jump to the end would show mute alone.
    for (int x = start.x(); x >= 0; x -= 2)
    {
        QTest::mouseMove(slider, QPoint(x, start.y()));
        Pump();
        captions.insert(TextOf(1113));
    }
    EXPECT_EQ(slider->sliderPosition(), 0);
    EXPECT_EQ(Get("RVol"), 15);
    EXPECT_EQ(TextOf(1113), "RVol: mute");
    // Two captions from along the way: at 3 dB a step from +18 dB at RVol 4, +15 dB is RVol 5 and
    // -12 dB is RVol 14, the last value before mute.
    EXPECT_TRUE(captions.count("RVol: +15 dB"));
    EXPECT_TRUE(captions.count("RVol: -12 dB"));
    EXPECT_EQ(WireNow(), "");

    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, start.y()));
    const std::string wire = WaitForWire("wr af00\r");
    EXPECT_EQ(wire, "wr af00\r");
    // The same text once more after a short wait: the release wrote a single line.
    EXPECT_EQ(WireNow(), "wr af00\r");
    Pump();
    EXPECT_EQ(slider->value(), 0);
}

// TVol is 10 (the a in 2a02), so the slider stands at 15 - 10 = 5. One step left makes it 4 and
// TVol 11, hence 2b02. The key press changes the model and the caption; the line goes out when the
// key is released.
TEST_F(PanelWire, SliderKeyMovesOnPressAndWritesOnRelease)
{
    auto* slider = qobject_cast<QSlider*>(Control(1137));
    ASSERT_TRUE(slider);
    ASSERT_EQ(slider->value(), 5);
    slider->setFocus();
    QTest::keyPress(slider, Qt::Key_Left);
    Pump();
    EXPECT_EQ(Get("TVol"), 11);
    EXPECT_EQ(TextOf(1112), "TVol: -3 dB");
    EXPECT_EQ(WireNow(), "");
    QTest::keyRelease(slider, Qt::Key_Left);
    EXPECT_EQ(WaitForWire("wr 2b02\r"), "wr 2b02\r");
    EXPECT_EQ(WireNow(), "wr 2b02\r");
}

TEST_F(PanelWire, GrooveClickWritesOnceAtTheRelease)
{
    auto* slider = qobject_cast<QSlider*>(Control(1138));
    ASSERT_TRUE(slider);
    const QPoint groove(2, testsupport::SliderHandleCentre(slider).y());
    QTest::mousePress(slider, Qt::LeftButton, {}, groove);
    Pump();
    // How far a click in the groove moves the handle is left open, so the test asks just that it
    // moved left and derives the expected word from the resulting RVol.
    EXPECT_LT(slider->sliderPosition(), 11);
    EXPECT_EQ(Get("RVol"), 15 - slider->sliderPosition());
    EXPECT_EQ(WireNow(), "");
    QTest::mouseRelease(slider, Qt::LeftButton, {}, groove);
    char expected[16];
    // RVol lies between 0 and 15 and so fills one hex digit: a value of 6 would give "wr a600".
    std::snprintf(expected, sizeof expected, "wr a%x00\r", Get("RVol"));
    EXPECT_EQ(WaitForWire(expected), expected);
    EXPECT_EQ(WireNow(), expected);
}

TEST_F(PanelWire, RefreshMovingASliderWritesNothing)
{
    m_pView->GetProcessor().SetBitfield("RVol", 0, 1);
    Pump();
    EXPECT_EQ(qobject_cast<QSlider*>(Control(1138))->value(), 15);
    EXPECT_EQ(WireNow(), "");
}

// The two buttons are tried first by mouse and then through OnCommand with the same ids, and both
// routes must send the same text. The received text is cleared between steps so that the exact
// matches see one command at a time.
TEST_F(PanelWire, ButtonsSendTheirCommands)
{
    QTest::mouseClick(Control(1130), Qt::LeftButton);
    EXPECT_NE(WaitForWire("rd\r").find("rd\r"), std::string::npos);
    m_pty.ClearReceived();
    QTest::mouseClick(Control(1134), Qt::LeftButton);
    EXPECT_EQ(WaitForWire("r\r"), "r\r");
    m_pty.ClearReceived();
    m_pView->OnCommand(1130);
    EXPECT_EQ(WaitForWire("rd\r"), "rd\r");
    m_pty.ClearReceived();
    m_pView->OnCommand(1134);
    EXPECT_EQ(WaitForWire("r\r"), "r\r");
}

TEST_F(PanelWire, BoardLinesReachTheConsoleFromTheReceiveThread)
{
    m_pView->OpenConsole();
    ASSERT_TRUE(m_pView->GetDebuggerDlg()->HasWindow());
    ASSERT_TRUE(m_pty.Write("hello from the board\r\n"));
    // The line arrives on another thread, so the wait has to keep handling events for the console
    // to get its text.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_pView->GetDebuggerDlg()->OutputEdit()->toPlainText().contains("-> hello from the board"); },
        kDeadlineMs));
}

// Adds a helper that plays the board's answer to "rd" and returns once the panel shows it.
class PanelReadBack : public CWiredViewFixture
{
protected:
    // The board's answer to "rd", and the refreshes it causes.
    void ReadBack(const std::vector<std::string>& words)
    {
        BoardReadBack(words);
        // The labels of registers 0 and 5 mark the first and last words of the answer. One of
        // these two words must differ from what the panel already shows, or the wait ends before
        // the answer has been handled; the tests here change a400 or 000a for that reason.
        const std::string label = "Reg 5: " + words[5];
        ASSERT_TRUE(QTest::qWaitFor([&] { return TextOf(1122) == "Reg 0: " + words[0] && TextOf(1128) == label; },
                                    kDeadlineMs));
        Pump();
    }
};

// The word a500 carries RVol = 5. The slider shows it reversed, 15 - 5 = 10, while the list uses
// the field value itself as its index.
TEST_F(PanelReadBack, VolumeReadBackMovesCaptionSliderAndHiddenList)
{
    ReadBack({"a500", "2a02", "0004", "0006", "0008", "000a"});
    EXPECT_EQ(TextOf(1113), "RVol: +15 dB");
    EXPECT_EQ(qobject_cast<QSlider*>(Control(1138))->value(), 10);
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(103))->currentIndex(), 5);
    EXPECT_EQ(Get("RVol"), 5);
    // Shown, not written back.
    EXPECT_EQ(WireNow(), "");
}

// a460 is a400 with both ACC bits set (3 << 5 = 0060). The group has three radios and none stands
// for 3, so all of them must be cleared rather than keep an old mark.
TEST_F(PanelReadBack, RawThreeInAccLeavesNoRadioChecked)
{
    ReadBack({"a460", "2a02", "0004", "0006", "0008", "000a"});
    for (int id : {1002, 1003, 1004})
        EXPECT_FALSE(IsChecked(Control(id))) << id;
    EXPECT_TRUE(IsChecked(Control(1006)));
}

// e400 is a400 with bit 14 set, which disables the function: its box loses the check and the
// labels 1100 to 1104 are greyed.
TEST_F(PanelReadBack, HalfDuplexDisabledGreysItsLabels)
{
    ReadBack({"e400", "2a02", "0004", "0006", "0008", "000a"});
    EXPECT_FALSE(IsChecked(Control(1084)));
    for (int id = 1100; id <= 1104; ++id)
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
}

// The label ids do not follow the register order: 1127 shows register 2 and 1126 register 4. In
// 00c8 the RGain bits hold 3, which selects list index 3, and 030a has bit 9 set, so the AECD box
// is unchecked.
TEST_F(PanelReadBack, EveryRegisterOfTheAnswerIsShown)
{
    ReadBack({"a400", "6a02", "1004", "0006", "00c8", "030a"});
    EXPECT_EQ(TextOf(1125), "Reg 1: 6a02");
    EXPECT_EQ(TextOf(1127), "Reg 2: 1004");
    EXPECT_EQ(TextOf(1126), "Reg 4: 00c8");
    EXPECT_EQ(TextOf(1104), "THDet: 9 dB");
    EXPECT_EQ(TextOf(1087), "RSThd: 9 dB");
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(105))->currentIndex(), 3);
    EXPECT_FALSE(IsChecked(Control(1001)));
    EXPECT_FALSE(IsChecked(Control(1005)));
}

TEST_F(PanelReadBack, EchoesThatKeepComingEndInTheLatestWordAndEveryLine)
{
    // Refreshes are held while lines keep arriving; the last word still
    // shows, and the console still gets every line in order.
    m_pView->OpenConsole();
    std::string stream;
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i)
    {
        for (const std::string& line : {std::string(i % 2 ? "wr a500" : "wr a400"), "status " + std::to_string(i)})
        {
            // The prompt sign comes directly before the next line, as it would from a board, and
            // the expected console text does not contain it.
            stream += line + "\r\n>";
            expected.push_back("-> " + line);
        }
    }
    stream += "wr a700\r\n";
    expected.push_back("-> wr a700");
    ASSERT_TRUE(m_pty.Write(stream));
    // The stream before the last word alternates between a400 and a500, that is +18 dB and +15 dB,
    // so +9 dB can come from a700 alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TextOf(1113) == "RVol: +9 dB"; }, kDeadlineMs));
    EXPECT_EQ(TextOf(1122), "Reg 0: a700");
    EXPECT_EQ(qobject_cast<QSlider*>(Control(1138))->value(), 8);
    std::vector<std::string> shown;
    // The console may hold other text as well; keeping the lines with the receive mark makes the
    // comparison cover what the board sent, in order.
    for (const QString& line : m_pView->GetDebuggerDlg()->OutputEdit()->toPlainText().split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("-> ")))
            shown.push_back(line.trimmed().toStdString());
    EXPECT_EQ(shown, expected);
}

TEST_F(PanelReadBack, ClosingWhileTheBoardTalksDoesNotHang)
{
    // Lines keep arriving while nobody pumps the GUI thread; the receive
    // thread waits to show them, and the view's end must let it go.
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(m_pty.Write(lines));
    // Destroying the view without pumping first is the point of the test: a deadlock with the
    // receive thread would show as a hang here, not as a failed check.
    m_pView.reset();
    SUCCEED();
}

namespace
{
// One turn of the wheel over the control, in eighths of a degree (120 a
// notch, up or away from the user positive), delivered as the window
// system delivers it.
void Wheel(QWidget* pWidget, int angle)
{
    const QPointF centre = QRectF(pWidget->rect()).center();
    QWheelEvent event(centre, pWidget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the event can live on the stack and its
    // effect on the model can be read straight afterwards.
    QCoreApplication::sendEvent(pWidget, &event);
}

// A widget has the keyboard focus only in the active window, so the window is activated first. It
// returns void because the ASSERT macros need that; a failure leaves this helper, not the calling
// test.
void Focus(QWidget* pWidget)
{
    pWidget->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWidget->window()));
    pWidget->setFocus();
    ASSERT_TRUE(pWidget->hasFocus());
}
}

TEST_F(PanelWire, WheelPassingOverUnfocusedSlidersAndListsChangesNothing)
{
    // The first list would have the focus of the window.
    Focus(Control(1130));
    for (int id : {1138, 1137, 105, 106, 107, 108})
    {
        const int before = Register(0) ^ Register(5) ^ Register(4);
        for (int angle : {120, -120, 360})
            Wheel(Control(id), angle);
        Pump();
        EXPECT_EQ(Register(0) ^ Register(5) ^ Register(4), before) << id;
        EXPECT_EQ(WireNow(), "") << id;
    }
}

// A notch away from the user moves the slider right, from 11 to 12, so RVol drops from 4 to 3 and
// a300 is sent. Two events of -60 make one notch of -120 and bring it back to a400.
TEST_F(PanelWire, WheelStepsAFocusedSliderOncePerNotchAndWritesEachNotch)
{
    ASSERT_EQ(Get("RVol"), 4);
    Focus(Control(1138));
    // Away from the user is louder, as the slider moves right.
    Wheel(Control(1138), 120);
    EXPECT_EQ(WaitForWire("\r"), "wr a300\r");
    EXPECT_EQ(Get("RVol"), 3);
    m_pty.ClearReceived();
    // Half notches of a fine wheel add up to one step.
    Wheel(Control(1138), -60);
    EXPECT_EQ(WireNow(), "");
    Wheel(Control(1138), -60);
    EXPECT_EQ(WaitForWire("\r"), "wr a400\r");
    EXPECT_EQ(Get("RVol"), 4);
}

// In the list a notch towards the user goes to the next item, so RGain rises from 0 to 1 and the
// opposite notch returns it to 0.
TEST_F(PanelWire, WheelStepsAFocusedListOneItemPerNotch)
{
    ASSERT_EQ(Get("RGain"), 0);
    Focus(Control(105));
    Wheel(Control(105), -120);
    EXPECT_NE(WaitForWire("\r").find("wr "), std::string::npos);
    EXPECT_EQ(Get("RGain"), 1);
    m_pty.ClearReceived();
    Wheel(Control(105), 120);
    EXPECT_NE(WaitForWire("\r").find("wr "), std::string::npos);
    EXPECT_EQ(Get("RGain"), 0);
}

TEST_F(PanelWire, AccessibleActionsActAsClicks)
{
    struct SCase
    {
        int id;
        QString action;
        const char* pszField;
        int nExpected;
    };
    // The radios first: a canceller switched off greys its radios.
    const SCase cases[] = {
        {1003, QAccessibleActionInterface::toggleAction(), "ACC", 1},
        {1008, QAccessibleActionInterface::pressAction(), "NCC", 2},
        {1005, QAccessibleActionInterface::toggleAction(), "NECD", 1},
        {1001, QAccessibleActionInterface::pressAction(), "AECD", 1},
        {1078, QAccessibleActionInterface::toggleAction(), "HwlD", 1},
    };
    for (const SCase& c : cases)
    {
        m_pty.ClearReceived();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(c.id));
        ASSERT_NE(accessible, nullptr);
        // The control must offer the action by name before it is asked to perform it.
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(c.action)) << c.id;
        accessible->actionInterface()->doAction(c.action);
        EXPECT_NE(WaitForWire("\r").find("wr "), std::string::npos) << c.id;
        EXPECT_EQ(Get(c.pszField), c.nExpected) << c.id;
        Pump();
        // Compared after the refresh, so that assistive tools are told the same state the control
        // shows, whichever way its bit maps to the check mark.
        EXPECT_EQ(accessible->state().checked != 0, IsChecked(Control(c.id))) << c.id;
    }
    m_pty.ClearReceived();
    QAccessible::queryAccessibleInterface(Control(1130))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(WaitForWire("rd\r"), "rd\r");
}
