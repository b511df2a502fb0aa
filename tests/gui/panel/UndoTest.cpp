// Undo and redo of chip settings with the real view, the real processor and
// the virtual board behind COM1: the "wr" lines on the wire and the panel
// after each step.
#include "support/ViewFixture.h"

#include "console/ControlIds.h"
#include "console/DebuggerDlg.h"
#include "link/BoardLink.h"
#include "panel/DisplayTable.h"
#include "regdialog/RegisterDlg.h"
#include "support/BoardProcess.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSlider>
#include <QTest>

#include <fstream>

using testsupport::Pump;
using testsupport::PumpUntil;

namespace
{
using Strings = std::vector<std::string>;

const std::vector<int> kPowerUp = {0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a};

struct SBoardHolder
{
    CBoardProcess m_board;
};

class UndoTest : protected SBoardHolder, public CMenuViewFixture
{
protected:
    UndoTest() : CMenuViewFixture({m_board.GetSlavePath()}) {}

    void SetUp() override
    {
        CMenuViewFixture::SetUp();
        ASSERT_FALSE(m_board.GetSlavePath().empty());
        ASSERT_EQ(Processor().GetRememberedPort(), 1);
        // The console shows what went to the board.
        m_pView->OpenConsole();
        ASSERT_TRUE(Settle());
    }

    // Until the board has answered every line sent (by then every report is
    // in the bank and in the undo history) and the panel shows the words.
    bool Settle()
    {
        const CBoardLink& link = *Processor().GetBoardLink();
        return PumpUntil([&] { return link.GetLinesAnswered() == link.GetLinesSent(); }) &&
               PumpUntil([&] { return PanelShowsTheWords(); });
    }
    bool PanelShowsTheWords()
    {
        const std::vector<int> words = Registers();
        for (int r = 0; r < 6; ++r)
        {
            char text[32];
            std::snprintf(text, sizeof text, "Reg %d: %04x", r, static_cast<unsigned>(words[r]) & 0xFFFFu);
            if (qobject_cast<QLabel*>(m_pView->Control(kRegisterWordLabels[r]))->text() != QLatin1String(text))
                return false;
        }
        return true;
    }

    // The register words sent as "wr" lines since the last call.
    Strings Sent()
    {
        const std::string text = m_pView->GetDebuggerDlg()->OutputEdit()->toPlainText().toStdString();
        Strings words;
        const std::string marker = "Sent command: wr ";
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
            words.push_back(text.substr(at + marker.size(), 4));
        Strings fresh(words.begin() + static_cast<std::ptrdiff_t>(std::min(m_nSeen, words.size())), words.end());
        m_nSeen = words.size();
        return fresh;
    }

    // Undo or redo as the keys do, and what it sent once the board answered.
    Strings Undo()
    {
        Sent();
        m_pView->OnCommand(kCommandUndo);
        EXPECT_TRUE(Settle());
        return Sent();
    }
    Strings Redo()
    {
        Sent();
        m_pView->OnCommand(kCommandRedo);
        EXPECT_TRUE(Settle());
        return Sent();
    }

    void Click(int id)
    {
        QTest::mouseClick(m_pView->Control(id), Qt::LeftButton);
        ASSERT_TRUE(Settle());
    }
    bool Checked(int id) { return qobject_cast<QAbstractButton*>(m_pView->Control(id))->isChecked(); }
    std::string Caption(int id) { return qobject_cast<QGroupBox*>(m_pView->Control(id))->title().toStdString(); }

    std::size_t m_nSeen = 0;
};

}

TEST_F(UndoTest, ClickUndoneAndRedone)
{
    Click(1001);
    ASSERT_EQ(Sent(), Strings{"020a"});
    ASSERT_FALSE(Checked(1001));

    EXPECT_EQ(Undo(), Strings{"000a"});
    EXPECT_EQ(Registers(), kPowerUp);
    EXPECT_TRUE(Checked(1001));
    EXPECT_TRUE(m_pView->Control(1106)->isEnabled());
    EXPECT_FALSE(Marked(32826));

    EXPECT_EQ(Redo(), Strings{"020a"});
    EXPECT_FALSE(Checked(1001));
    EXPECT_FALSE(m_pView->Control(1106)->isEnabled());
    EXPECT_TRUE(Marked(32826));
    EXPECT_TRUE(Redo().empty());

    // Nothing left to undo: nothing is sent and nothing changes.
    EXPECT_EQ(Undo(), Strings{"000a"});
    EXPECT_TRUE(Undo().empty());
    EXPECT_EQ(Registers(), kPowerUp);
}

TEST_F(UndoTest, SliderDragIsOneStep)
{
    auto* slider = qobject_cast<QSlider*>(m_pView->Control(1138));
    ASSERT_EQ(slider->sliderPosition(), 11);
    const QPoint from = testsupport::SliderHandleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    for (int x = from.x(); x >= 0; x -= 4)
    {
        QTest::mouseMove(slider, QPoint(x, from.y()));
        Pump();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, from.y()));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Get("RVol"), 15);
    // The drag wrote once, at its end.
    ASSERT_EQ(Sent(), Strings{"af00"});

    EXPECT_EQ(Undo(), Strings{"a400"});
    EXPECT_EQ(Caption(1113), "RVol: +18 dB");
    EXPECT_EQ(slider->sliderPosition(), 11);
    EXPECT_EQ(Redo(), Strings{"af00"});
    EXPECT_EQ(Caption(1113), "RVol: mute");
    EXPECT_EQ(slider->sliderPosition(), 0);
}

// The Reset changes the bank only through the board's reports of its
// power-up words; undoing it writes back the words it replaced, the other
// steps follow in order.
TEST_F(UndoTest, ResetAnsweredByTheBoardIsUndone)
{
    Click(1001); // AECD, register 5
    Click(1084); // HDD, register 0
    m_pView->OnCommand(1134);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Registers(), kPowerUp);
    Sent();

    EXPECT_EQ(Undo(), (Strings{"e400", "020a"}));
    EXPECT_FALSE(Checked(1084));
    EXPECT_FALSE(Checked(1001));
    EXPECT_EQ(Undo(), Strings{"a400"});
    EXPECT_TRUE(Checked(1084));
    EXPECT_EQ(Undo(), Strings{"000a"});
    EXPECT_TRUE(Undo().empty());

    EXPECT_EQ(Redo(), Strings{"020a"});
    EXPECT_EQ(Redo(), Strings{"e400"});
    EXPECT_EQ(Redo(), (Strings{"a400", "000a"}));
    EXPECT_EQ(Registers(), kPowerUp);
}

TEST_F(UndoTest, LoadSetupIsOneStep)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "tuned.txt").string();
    std::ofstream(path) << "wr a500\ndelay 350\nwr 0016\ndelay 350\nset HwlD 1\n";
    m_platform.m_astrDialogPaths.push_back(path);
    m_pView->OnCommand(32930);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Registers(), (std::vector<int>{0xa500, 0x2a02, 0x0004, 0x0016, 0x0008, 0x800a}));
    Sent();

    EXPECT_EQ(Undo(), (Strings{"a400", "0006", "000a"}));
    EXPECT_EQ(Registers(), kPowerUp);
    EXPECT_EQ(Caption(1113), "RVol: +18 dB");
    EXPECT_EQ(qobject_cast<QLabel*>(m_pView->Control(1098))->text().toStdString(), "TSBias: 18 dB");
    EXPECT_FALSE(Checked(1078));

    EXPECT_EQ(Redo(), (Strings{"a500", "0016", "800a"}));
    EXPECT_EQ(Caption(1113), "RVol: +15 dB");
    EXPECT_TRUE(Checked(1078));
}

// Words changed on the board behind the PC's back and brought in by
// Synchronize are not written back by an undo of an earlier click: only the
// clicked field goes back.
TEST_F(UndoTest, UndoAfterSynchronizeKeepsWhatTheReadBackBroughtIn)
{
    Click(1001); // AECD = 1: 020a
    for (const char* line : {"echo_off", "wr b400", "wr 820a", "echo_on"})
        Processor().RunCommand(line);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Registers(), (std::vector<int>{0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x020a}));

    m_pView->OnCommand(1130);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Registers(), (std::vector<int>{0xb400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x820a}));
    // A read-back is no step of its own.
    Sent();
    EXPECT_EQ(Undo(), Strings{"800a"});
    EXPECT_EQ(Registers(), (std::vector<int>{0xb400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x800a}));
    EXPECT_TRUE(Checked(1078));
    EXPECT_TRUE(Checked(1001));
    EXPECT_TRUE(Undo().empty());
}

TEST_F(UndoTest, HardwareAbsentUndoChangesOnlyTheModel)
{
    Processor().RunCommand("hardware 0");
    Click(1078); // HwlD
    ASSERT_EQ(Registers()[5], 0x800a);
    EXPECT_TRUE(Sent().empty());

    EXPECT_TRUE(Undo().empty());
    EXPECT_EQ(Registers(), kPowerUp);
    EXPECT_FALSE(Checked(1078));
    EXPECT_TRUE(Redo().empty());
    EXPECT_TRUE(Checked(1078));
}

// A console line that changes settings is a step; the register details'
// bit boxes are steps too, and the window's own undo key reaches the view.
TEST_F(UndoTest, ConsoleLineAndRegisterBitAreSteps)
{
    QLineEdit* input = m_pView->GetDebuggerDlg()->InputEdit();
    input->setText(QStringLiteral("set RVol 7"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Get("RVol"), 7);
    input->setText(QStringLiteral("ver"));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(Settle());

    m_pView->OpenRegisterDialog();
    CRegisterDlg& dlg = *m_pView->GetRegisterDlg();
    Pump();
    QTest::mouseClick(dlg.BitBox(1063), Qt::LeftButton); // HwlD
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Registers()[5], 0x800a);
    Sent();

    const auto press = [&](const QKeySequence& key) {
        for (QShortcut* shortcut : dlg.Window()->findChildren<QShortcut*>())
        {
            if (shortcut->key() == key)
                emit shortcut->activated();
        }
        EXPECT_TRUE(Settle());
        return Sent();
    };
    EXPECT_EQ(press(QKeySequence(Qt::CTRL | Qt::Key_Z)), Strings{"000a"});
    EXPECT_FALSE(dlg.BitBox(1063)->isChecked());
    // "ver" changed nothing and left no step.
    EXPECT_EQ(press(QKeySequence(Qt::ALT | Qt::Key_Backspace)), Strings{"a400"});
    EXPECT_EQ(press(QKeySequence(Qt::CTRL | Qt::Key_Y)), Strings{"a700"});
    EXPECT_EQ(press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)), Strings{"800a"});
    EXPECT_TRUE(dlg.BitBox(1063)->isChecked());
}
