/*
 * Builds the signal-flow view on a fake platform for each test and reads back its controls,
 * registers and menu marks. The constructor prepares the port variables and settings, SetUp then
 * creates and shows the view, and TearDown destroys it, so the accessors work only between those
 * two. The wired fixture adds a pseudo-terminal behind COM1, through which the test sends what the
 * board would.
 */
#include "support/ViewFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport
{
std::string Text(QWidget* widget)
{
    // qobject_cast gives null for a null widget or another type, so both end in the empty string,
    // just like a control with no text.
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text().toStdString();
    return std::string();
}

QPoint SliderHandleCentre(QSlider* pSlider)
{
    // Filled in by hand because QSlider's own initStyleOption is protected. The style computes the
    // thumb's place from these values, so each must match the slider's state.
    QStyleOptionSlider option;
    option.initFrom(pSlider);
    option.orientation = pSlider->orientation();
    option.minimum = pSlider->minimum();
    option.maximum = pSlider->maximum();
    option.sliderPosition = pSlider->sliderPosition();
    option.sliderValue = pSlider->value();
    option.singleStep = pSlider->singleStep();
    option.pageStep = pSlider->pageStep();
    option.tickPosition = pSlider->tickPosition();
    option.tickInterval = pSlider->tickInterval();
    option.upsideDown = pSlider->invertedAppearance();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return pSlider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, pSlider).center();
}

bool IsChecked(QWidget* widget)
{
    // A widget that is not a button, or null, counts as unchecked.
    auto* button = qobject_cast<QAbstractButton*>(widget);
    return button && button->isChecked();
}
}

CViewFixture::CViewFixture(std::vector<std::string> devices, EMenu menu) : m_menuRouting(menu)
{
    // The menus tests check the open failure's text with this path in it.
    const std::string absent = "/nonexistent/vxb-menus-test";
    // Missing entries become empty and those past the fourth are dropped. Given one device, COM1
    // gets it and COM2 to COM4 get the absent path.
    devices.resize(4);
    for (int n = 0; n < 4; ++n)
    {
        const std::string device = devices[n].empty() ? absent : devices[n];
        m_apEnv.push_back(std::make_unique<CScopedEnv>("VXB2710_COM" + std::to_string(n + 1), device));
    }
    m_platform.m_mapSettings["Comm/Port"] = 1;
}

void CViewFixture::SetUp()
{
    // Created here and not in the constructor, so a derived fixture's constructor can still change
    // m_platform first.
    m_pView = std::make_unique<CVX2710SFView>(&m_platform);
    // Without routing m_pMenu stays null, which Marked reports as a missing item.
    if (m_menuRouting == EMenu::Routed)
    {
        m_pMenu = new CMainMenu(&m_menuBar);
        m_pView->SetMenu(m_pMenu);
        QObject::connect(m_pMenu, &CMainMenu::Command, m_pView.get(), &CVX2710SFView::OnCommand);
    }
    m_pView->show();
    m_pView->OnInitialUpdate();
    // Handles the events that showing and updating the view have posted, so the test body starts
    // after them.
    testsupport::Pump();
}

void CViewFixture::TearDown()
{
    // Destroys the view while the platform it points to, the menu bar and any pseudo-terminal
    // still exist.
    m_pView.reset();
}

QWidget* CViewFixture::Control(int id) const
{
    QWidget* widget = m_pView->Control(id);
    // EXPECT notes the failure but goes on, so null can reach the caller; TextOf then gives an
    // empty string.
    EXPECT_NE(widget, nullptr) << "no control " << id;
    return widget;
}

int CViewFixture::Register(int index)
{
    int word = 0;
    Processor().GetRegister(index, word, 1);
    return word;
}

std::vector<int> CViewFixture::Registers()
{
    std::vector<int> words;
    for (int r = 0; r < 6; ++r)
        words.push_back(Register(r));
    return words;
}

bool CViewFixture::Marked(int id) const
{
    QAction* action = m_pMenu ? m_pMenu->Action(id) : nullptr;
    // A missing item fails the test here, and so also through MarkedOf, whereas MarkedIn skips it.
    EXPECT_NE(action, nullptr) << "no item " << id;
    return action && action->isChecked();
}

std::vector<int> CViewFixture::MarkedOf(const std::vector<int>& ids) const
{
    std::vector<int> marked;
    for (int id : ids)
    {
        if (Marked(id))
            marked.push_back(id);
    }
    return marked;
}

std::vector<int> CViewFixture::MarkedIn(int first, int last) const
{
    std::vector<int> marked;
    for (int id = first; id <= last; ++id)
    {
        if (QAction* action = m_pMenu ? m_pMenu->Action(id) : nullptr; action && action->isChecked())
            marked.push_back(id);
    }
    return marked;
}

void CWiredViewFixture::SetUp()
{
    // Has to come first, as it creates the view that Processor() reaches through.
    CViewFixture::SetUp();
    ASSERT_EQ(Processor().GetRememberedPort(), 1);
    m_pty.ClearReceived();
}

void CWiredViewFixture::BoardSends(const std::string& text)
{
    const int fd = m_pty.MasterFd();
    // Non-blocking for this call only. The old flags must be put back at the end, because
    // CPseudoTerminal::Write takes any failed write, EAGAIN included, as the master failing.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::size_t done = 0;
    // One deadline for the whole text. Failed writes are retried until it expires, and the
    // assertion at the end then reports how far the text got.
    QDeadlineTimer deadline(20000);
    while (done < text.size() && !deadline.hasExpired())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ::fcntl(fd, F_SETFL, flags);
    ASSERT_EQ(done, text.size());
}

void CWiredViewFixture::BoardReadBack(const std::vector<std::string>& words)
{
    // The words "1234" and "5678" become "rd", "1234", "5678", ">" and "ok", each ended by "\r\n".
    // The number of words is not checked.
    std::string lines = "rd\r\n";
    for (const std::string& word : words)
        lines += word + "\r\n";
    lines += ">\r\nok\r\n";
    ASSERT_TRUE(m_pty.Write(lines));
}
