// The difference marks on the real main window: which panel controls and
// register bits are marked against power-up and against a setup file (read
// from the rendered windows), a board echo followed, marks off, the choice
// remembered across a restart, a reference file that cannot be read, and
// the marks' contrast in the light and dark palettes.

#include "support/BoardProcess.h"
#include "support/FakePlatform.h"
#include "support/Files.h"
#include "support/Pump.h"

#include "app/ColourScheme.h"
#include "app/MainFrame.h"
#include "app/MenuBarCorner.h"
#include "app/QtPlatformServices.h"
#include "app/ReferenceCorner.h"
#include "console/DifferenceMarks.h"
#include "engine/CommandProcessor.h"
#include "engine/ReferenceSetup.h"
#include "panel/DisplayTable.h"
#include "panel/FieldHelp.h"
#include "panel/SFView.h"
#include "regdialog/RegisterDlg.h"
#include "registers/RegisterBank.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::Pump;
using testsupport::PumpUntil;

namespace
{
using Names = std::set<std::string>;

const SetupWords kPowerUp = {0xa400, 0x2a02, 0x0004, 0x0006, 0x0008, 0x000a};

// A mark is there when its centre pixel has the mark's colour.
bool MarkShown(const QImage& image, const CDifferenceMarks& marks, const QRect& anchor)
{
    const QColor mark = marks.palette().color(QPalette::Active, QPalette::Highlight);
    const QColor pixel = image.pixelColor(marks.MarkRect(anchor).center());
    return std::abs(pixel.red() - mark.red()) + std::abs(pixel.green() - mark.green()) +
               std::abs(pixel.blue() - mark.blue()) <
           24;
}

// The groups whose marks the window shows, by name; a group marked beside
// some of its controls only is named "partly NAME".
template <class TName>
Names MarkedIn(QWidget& window, const CDifferenceMarks& marks, TName name)
{
    const QImage image = window.grab().toImage();
    Names marked;
    for (std::size_t i = 0; i < marks.Anchors().size(); ++i)
    {
        std::size_t shown = 0;
        for (const QRect& anchor : marks.Anchors()[i])
            shown += MarkShown(image, marks, anchor) ? 1 : 0;
        if (shown == marks.Anchors()[i].size() && shown > 0)
            marked.insert(name(i));
        else if (shown > 0)
            marked.insert("partly " + name(i));
    }
    return marked;
}

// The tip a tool tip event on the widget's centre shows.
std::string TipOf(QWidget* pWidget)
{
    QToolTip::hideText();
    const QPoint centre = pWidget->rect().center();
    QHelpEvent event(QEvent::ToolTip, centre, pWidget->mapToGlobal(centre));
    QApplication::sendEvent(pWidget, &event);
    return QToolTip::text().toStdString();
}

// WCAG's relative luminance and contrast ratio.
double Luminance(const QColor& colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The main window with no port open (the bank changes alone), the platform
// faked: settings in memory, file dialog answers and message boxes recorded.
class DifferenceMarksTest : public ::testing::Test
{
protected:
    DifferenceMarksTest() { m_platform.m_mapSettings["Comm/Port"] = 0; }

    void SetUp() override { Start(); }
    void TearDown() override { delete m_pFrame.data(); }

    // A start of the program: a new main window on the same settings.
    void Start()
    {
        delete m_pFrame.data();
        m_pFrame = new CMainFrame(&m_platform, QStringLiteral("Control Panel"));
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        Pump();
        m_pCorner = m_pFrame->GetCorner()->findChild<CReferenceCorner*>();
        ASSERT_NE(m_pCorner, nullptr);
    }

    CVX2710SFView& View() { return *m_pFrame->GetView(); }
    CCommandProcessor& Processor() { return View().GetProcessor(); }

    // Stored as a board's report is, with the refresh it asks for.
    void SetWords(const SetupWords& words)
    {
        for (int r = 0; r < kSetupRegisters; ++r)
            Processor().GetBank()->SetRegister(r, words[static_cast<std::size_t>(r)], 1);
        View().PostRefresh(0);
        Pump();
    }
    SetupWords Words()
    {
        SetupWords words{};
        for (int r = 0; r < kSetupRegisters; ++r)
            Processor().GetRegister(r, words[static_cast<std::size_t>(r)], 1);
        return words;
    }

    Names MarkedFields()
    {
        return MarkedIn(View(), *View().DifferenceMarks(),
                        [](std::size_t i) { return std::string(DisplayTable()[i].pszField); });
    }
    Names MarkedBits()
    {
        CRegisterDlg& dlg = *View().GetRegisterDlg();
        return MarkedIn(*dlg.Window(), *dlg.DifferenceMarks(),
                        [](std::size_t i) { return CRegisterDlg::BitBoxes()[i].strLabel; });
    }
    void OpenRegisterDetails()
    {
        View().OpenRegisterDialog();
        Pump();
        ASSERT_NE(View().GetRegisterDlg()->Window(), nullptr);
    }

    // Every control's text and check state, to see that nothing else changed.
    std::vector<std::string> PanelState()
    {
        std::vector<std::string> state;
        for (const SDisplayRow& row : DisplayTable())
        {
            for (int id : row.Controls())
            {
                QWidget* control = View().Control(id);
                std::string text;
                if (auto* label = qobject_cast<QLabel*>(control))
                    text = label->text().toStdString();
                else if (auto* group = qobject_cast<QGroupBox*>(control))
                    text = group->title().toStdString();
                else if (auto* button = qobject_cast<QAbstractButton*>(control))
                    text = button->isChecked() ? "checked" : "clear";
                state.push_back(std::to_string(id) + " " + text);
            }
        }
        return state;
    }

    std::string RememberedKind() { return m_platform.GetProfileString(kReferenceSection, "Reference", "(none)"); }

    CTempDir m_dir;
    CFakePlatform m_platform;
    QPointer<CMainFrame> m_pFrame;
    CReferenceCorner* m_pCorner = nullptr;
};

struct SDifferenceCase
{
    const char* pszName;
    SetupWords anWords;
    Names fields;
    Names bits;
};

// From power-up: the two kinds of group caption, a slider, check boxes of
// both senses, the push radios, a list, labels (one field with two).
const SDifferenceCase kAgainstPowerUp[] = {
    {"nothing changed", kPowerUp, {}, {}},
    {"volume and a canceller", {0xa500, 0x2a02, 0x0004, 0x0006, 0x0008, 0x010a}, {"RVol", "NECD"}, {"RVol0", "NECD"}},
    {"radios, list, label",
     {0xa400, 0x2a22, 0x0004, 0x0026, 0x0048, 0x000a},
     {"NCC", "RGain", "TSBias"},
     {"NCC0", "RGain0", "TSBias1"}},
    {"flag boxes side by side",
     {0xa480, 0x3a02, 0x0004, 0x0006, 0x0008, 0xc00a},
     {"TSD", "Taps", "HwlD", "TD"},
     {"TSD", "Taps0", "HwlD", "TD"}},
    {"transmit volume, every bit",
     {0xa400, 0x2502, 0x0004, 0x0006, 0x0008, 0x000a},
     {"TVol"},
     {"TVol3", "TVol2", "TVol1", "TVol0"}},
};

TEST_F(DifferenceMarksTest, MarksWhatDiffersFromPowerUpByDefault)
{
    EXPECT_EQ(View().GetReference().eKind, EReferenceKind::PowerUp);
    EXPECT_TRUE(m_pCorner->PowerUpAction()->isChecked());
    OpenRegisterDetails();
    for (const SDifferenceCase& c : kAgainstPowerUp)
    {
        SCOPED_TRACE(c.pszName);
        SetWords(c.anWords);
        EXPECT_EQ(MarkedFields(), c.fields);
        EXPECT_EQ(MarkedBits(), c.bits);
    }
}

TEST_F(DifferenceMarksTest, MarksWhatDiffersFromASetupFile)
{
    // "wr" leaves its word, "set" its field; the rest changes nothing.
    const std::string path = (m_dir.Path() / "tuned.txt").string();
    ASSERT_TRUE(testsupport::WriteFile(path,
                                       "// tuned for the lab\n"
                                       "wr a500\n"
                                       "delay 350\n"
                                       "set NSdt 2\n"
                                       "set Taps 3\n"
                                       "rd\n"
                                       "ver\n"));
    m_platform.m_astrDialogPaths.push_back(path);
    OpenRegisterDetails();
    m_pCorner->FileAction()->trigger();
    EXPECT_TRUE(m_platform.m_astrMessages.empty());
    EXPECT_EQ(View().GetReference().Name(), "tuned.txt");
    EXPECT_TRUE(m_pCorner->FileAction()->isChecked());
    EXPECT_TRUE(m_pCorner->FileAction()->text().contains("tuned.txt"));

    // The panel is at power-up, the file's three fields differ.
    EXPECT_EQ(MarkedFields(), (Names{"RVol", "NSdt", "Taps"}));
    EXPECT_EQ(MarkedBits(), (Names{"RVol0", "NSdt1", "Taps0"}));

    // At the file's words nothing is marked; other changes are.
    SetWords({0xa500, 0x3a02, 0x0004, 0x0006, 0x0008, 0x002a});
    EXPECT_EQ(MarkedFields(), Names{});
    EXPECT_EQ(MarkedBits(), Names{});
    SetWords({0xa400, 0x3a02, 0x0004, 0x0006, 0x0008, 0x012a});
    EXPECT_EQ(MarkedFields(), (Names{"RVol", "NECD"}));
    EXPECT_EQ(MarkedBits(), (Names{"RVol0", "NECD"}));

    // The tips compare with the file besides power-up.
    const std::string tip = TipOf(View().Control(kIdRVolSlider));
    EXPECT_NE(tip.find("\npower-up: " + FieldValueHelp("RVol", 4)), std::string::npos) << tip;
    EXPECT_NE(tip.find("\nreference (tuned.txt): " + FieldValueHelp("RVol", 5)), std::string::npos) << tip;
    const std::string bitTip = TipOf(View().GetRegisterDlg()->BitBox(kIdFirstBitBox + 1));
    EXPECT_NE(bitTip.find("\nreference (tuned.txt): " + FieldValueHelp("HDD", 0)), std::string::npos) << bitTip;
    m_pCorner->PowerUpAction()->trigger();
    EXPECT_EQ(TipOf(View().Control(kIdRVolSlider)).find("reference ("), std::string::npos);

    // The register details opened later show the same.
    m_platform.m_astrDialogPaths.push_back(path);
    m_pCorner->FileAction()->trigger();
    View().GetRegisterDlg()->Window()->close();
    Pump();
    OpenRegisterDetails();
    EXPECT_EQ(MarkedBits(), (Names{"RVol0", "NECD"}));
}

TEST_F(DifferenceMarksTest, MarksOffShowNothingUntilChosenAgain)
{
    OpenRegisterDetails();
    SetWords({0xa500, 0x2a02, 0x0004, 0x0006, 0x0008, 0x010a});
    ASSERT_EQ(MarkedFields(), (Names{"RVol", "NECD"}));

    m_pCorner->OffAction()->trigger();
    EXPECT_TRUE(m_pCorner->OffAction()->isChecked());
    EXPECT_EQ(RememberedKind(), "off");
    EXPECT_EQ(MarkedFields(), Names{});
    EXPECT_EQ(MarkedBits(), Names{});
    SetWords({0xa600, 0x2a02, 0x0004, 0x0006, 0x0008, 0x030a});
    EXPECT_EQ(MarkedFields(), Names{});
    EXPECT_EQ(MarkedBits(), Names{});
    EXPECT_FALSE(View().DifferenceMarks()->isVisible());

    m_pCorner->PowerUpAction()->trigger();
    EXPECT_EQ(RememberedKind(), "power-up");
    EXPECT_EQ(MarkedFields(), (Names{"RVol", "NECD", "AECD"}));
    EXPECT_EQ(MarkedBits(), (Names{"RVol1", "NECD", "AECD"}));
}

TEST_F(DifferenceMarksTest, TheChoiceIsRememberedAcrossARestart)
{
    const std::string path = (m_dir.Path() / "tuned.txt").string();
    ASSERT_TRUE(testsupport::WriteFile(path, "wr a500\n"));
    m_platform.m_astrDialogPaths.push_back(path);
    m_pCorner->FileAction()->trigger();

    Start();
    EXPECT_EQ(View().GetReference().eKind, EReferenceKind::File);
    EXPECT_EQ(View().GetReference().strPath, path);
    EXPECT_TRUE(m_pCorner->FileAction()->isChecked());
    EXPECT_EQ(MarkedFields(), Names{"RVol"});

    m_pCorner->OffAction()->trigger();
    Start();
    EXPECT_EQ(View().GetReference().eKind, EReferenceKind::Off);
    EXPECT_TRUE(m_pCorner->OffAction()->isChecked());
    EXPECT_FALSE(View().DifferenceMarks()->isVisible());

    // A cancelled file dialog keeps what was there.
    m_pCorner->FileAction()->trigger();
    EXPECT_EQ(View().GetReference().eKind, EReferenceKind::Off);
    EXPECT_TRUE(m_pCorner->OffAction()->isChecked());
    EXPECT_FALSE(m_pCorner->FileAction()->isChecked());
    EXPECT_EQ(RememberedKind(), "off");
}

// The settings store of the program itself, on a fresh instance each time.
TEST(ReferenceSettings, EveryChoiceComesBackFromTheStore)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "my setup.txt").string();
    ASSERT_TRUE(testsupport::WriteFile(path, "set RVol 7\n"));
    const struct
    {
        EReferenceKind eKind;
        std::string strPath;
    } choices[] = {{EReferenceKind::File, path}, {EReferenceKind::Off, ""}, {EReferenceKind::PowerUp, ""}};
    for (const auto& choice : choices)
    {
        RememberReference(*std::make_unique<CQtPlatformServices>(), choice.eKind, choice.strPath);
        const SReferenceRead read = ReadRememberedReference(*std::make_unique<CQtPlatformServices>());
        EXPECT_EQ(read.reference.eKind, choice.eKind);
        EXPECT_EQ(read.reference.strPath, choice.strPath);
        EXPECT_EQ(read.strError, "");
    }
    RememberReference(*std::make_unique<CQtPlatformServices>(), EReferenceKind::File, path);
    EXPECT_EQ(ReadRememberedReference(*std::make_unique<CQtPlatformServices>()).reference.anWords[0], 0xa700);
}

struct SUnreadable
{
    const char* pszName;
    std::string strPath;
    const char* pszWhy;
};

TEST_F(DifferenceMarksTest, AnUnreadableFileSaysWhyAndTurnsTheMarksOff)
{
    std::filesystem::create_directory(m_dir.Path() / "folder");
    const SUnreadable cases[] = {
        {"missing", (m_dir.Path() / "gone.txt").string(), "No such file or directory"},
        {"a folder", (m_dir.Path() / "folder").string(), "is a folder, not a setup file"},
    };
    OpenRegisterDetails();
    SetWords({0xa500, 0x2a02, 0x0004, 0x0006, 0x0008, 0x010a});
    for (const SUnreadable& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_pCorner->PowerUpAction()->trigger();
        ASSERT_EQ(MarkedFields(), (Names{"RVol", "NECD"}));
        const std::vector<std::string> panel = PanelState();
        const SetupWords words = Words();
        m_platform.m_astrMessages.clear();

        m_platform.m_astrDialogPaths.push_back(c.strPath);
        m_pCorner->FileAction()->trigger();
        ASSERT_EQ(m_platform.m_astrMessages.size(), 1u);
        const std::string& message = m_platform.m_astrMessages.front();
        EXPECT_NE(message.find("Unable to read the reference setup file"), std::string::npos) << message;
        EXPECT_NE(message.find(c.strPath + ": " + c.pszWhy), std::string::npos) << message;
        EXPECT_NE(message.find("The difference marks are off."), std::string::npos) << message;

        EXPECT_EQ(View().GetReference().eKind, EReferenceKind::Off);
        EXPECT_TRUE(m_pCorner->OffAction()->isChecked());
        EXPECT_EQ(MarkedFields(), Names{});
        EXPECT_EQ(MarkedBits(), Names{});
        EXPECT_EQ(PanelState(), panel);
        EXPECT_EQ(Words(), words);
    }

    // Remembered, then gone by the next start: said once the window is up,
    // the marks off, and the choice kept for when the file is back.
    const std::string path = (m_dir.Path() / "tuned.txt").string();
    ASSERT_TRUE(testsupport::WriteFile(path, "wr a500\n"));
    m_platform.m_astrDialogPaths.push_back(path);
    m_pCorner->FileAction()->trigger();
    std::filesystem::remove(path);
    m_platform.m_astrMessages.clear();
    Start();
    ASSERT_EQ(m_platform.m_astrMessages.size(), 1u);
    EXPECT_NE(m_platform.m_astrMessages.front().find(path + ": No such file or directory"), std::string::npos);
    EXPECT_EQ(View().GetReference().eKind, EReferenceKind::Off);
    EXPECT_EQ(MarkedFields(), Names{});
    EXPECT_EQ(RememberedKind(), "file");
}

TEST_F(DifferenceMarksTest, SkippedLinesOfAReadableFileAreSaid)
{
    const std::string path = (m_dir.Path() / "odd.txt").string();
    ASSERT_TRUE(testsupport::WriteFile(path, "wr a500\nset Rvol 3\nreset\n"));
    m_platform.m_astrDialogPaths.push_back(path);
    m_pCorner->FileAction()->trigger();
    ASSERT_EQ(m_platform.m_astrMessages.size(), 1u);
    const std::string& message = m_platform.m_astrMessages.front();
    EXPECT_NE(message.find(path + ":2: unknown field \"Rvol\""), std::string::npos) << message;
    EXPECT_NE(message.find(path + ":3: \"reset\""), std::string::npos) << message;
    // The lines that could be followed make the reference.
    EXPECT_EQ(View().GetReference().eKind, EReferenceKind::File);
    EXPECT_EQ(MarkedFields(), Names{"RVol"});
}

// Marks in the light and the dark palette stand out from the window.
TEST_F(DifferenceMarksTest, MarksReadInLightAndDarkPalettes)
{
    const QPalette original = QApplication::palette();
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QApplication::setStyle(fusion);
    for (const bool isDark : {false, true})
    {
        SCOPED_TRACE(isDark ? "dark" : "light");
        QApplication::setPalette(isDark ? DarkPalette() : fusion->standardPalette());
        Start();
        const CDifferenceMarks& marks = *View().DifferenceMarks();
        // TSBias's label, on the window's own colour.
        const QRect anchor = View().Control(kIdTSBiasLabel)->geometry();
        const QPoint centre = marks.MarkRect(anchor).center();
        const QColor before = View().grab().toImage().pixelColor(centre);
        SetWords({0xa400, 0x2a02, 0x0004, 0x0026, 0x0008, 0x000a});
        const QColor after = View().grab().toImage().pixelColor(centre);
        EXPECT_EQ(before, View().palette().color(QPalette::Window));
        EXPECT_GE(Contrast(before, after), 3.0) << before.name().toStdString() << " " << after.name().toStdString();
    }
    QApplication::setPalette(original);
}

// The real virtual board behind COM1: the marks follow its echo.
class DifferenceMarksBoardTest : public DifferenceMarksTest
{
protected:
    DifferenceMarksBoardTest() : m_com1("VXB2710_COM1", m_board.GetSlavePath())
    {
        m_platform.m_mapSettings["Comm/Port"] = 1;
    }

    CBoardProcess m_board;
    CScopedEnv m_com1;
};

TEST_F(DifferenceMarksBoardTest, MarksFollowTheBoardsEcho)
{
    ASSERT_FALSE(m_board.GetSlavePath().empty());
    OpenRegisterDetails();
    ASSERT_EQ(MarkedFields(), Names{});
    // A typed "wr" changes the bank only when the board echoes it.
    Processor().RunCommand("wr a700");
    ASSERT_TRUE(PumpUntil([&] { return Words()[0] == 0xa700; }));
    ASSERT_TRUE(PumpUntil([&] { return MarkedFields() == Names{"RVol"}; })) << *MarkedFields().begin();
    EXPECT_EQ(MarkedBits(), (Names{"RVol1", "RVol0"}));
    // Back at power-up, once the board has said so.
    Processor().RunCommand("wr a400");
    ASSERT_TRUE(PumpUntil([&] { return MarkedFields().empty(); }));
    EXPECT_EQ(MarkedBits(), Names{});
}
}
