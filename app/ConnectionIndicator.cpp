/*
 * Turns a port status into words, a tool tip and a colour level, and shows them on a tool button
 * that opens a menu. The view's PortStatusChanged signal leads to Update, which fetches the status
 * from the board link, passes it through DescribeConnection and keeps the result in m_shown.
 * Painting works from the button's full text and shortens a copy to the width at hand, so a resize
 * needs no new status.
 */
#include "ConnectionIndicator.h"

#include "link/BoardLink.h"
#include "panel/SFView.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>
#include <filesystem>

namespace
{
const char kNotRead[] = "panel not read from the board: Synchronize (Ctrl+S)";

// State colours have no palette role; the text keeps the palette's.
QColor LevelColour(EConnectionLevel level, const QPalette& palette)
{
    switch (level)
    {
    case EConnectionLevel::Good:
        return QColor(0x2e, 0x9d, 0x3c);
    case EConnectionLevel::Warning:
        return QColor(0xe0, 0xa0, 0x00);
    case EConnectionLevel::Bad:
        return QColor(0xd0, 0x30, 0x30);
    case EConnectionLevel::Off:
        // Off leaves the switch and takes the palette's disabled text colour, so it follows the
        // theme.
        break;
    }
    return palette.color(QPalette::Disabled, QPalette::WindowText);
}

QIcon Dot(const QColor& colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    // The inset keeps the smoothed outline inside the pixmap: at size 16 the circle runs from 1.5
    // to 14.5.
    painter.drawEllipse(QRectF(1.5, 1.5, size - 3.0, size - 3.0));
    return QIcon(pixmap);
}

// "ttyUSB0" for /dev/ttyUSB0, "pts/3" for /dev/pts/3.
QString KernelName(const std::string& node)
{
    // This works on the path's text alone and never touches the file system, so the name can still
    // be formed when the device node is gone. "/tmp/x" becomes "../tmp/x", whose first part is
    // "..", so the whole node is shown; an empty or relative node gives an empty result and is
    // also returned as it is.
    const std::filesystem::path relative = std::filesystem::path(node).lexically_relative("/dev");
    const bool inDev = !relative.empty() && *relative.begin() != "..";
    return QString::fromStdString(inDev ? relative.string() : node);
}
}

// The order of the tests decides which state wins when several flags are set: not open, device
// lost, write failed, not read, then good. An open port with both bDeviceLost and bWriteFailed
// reads "device lost".
SConnectionView DescribeConnection(const SPortStatus& status)
{
    SConnectionView view;
    const QString port = QStringLiteral("COM%1").arg(status.nPort);
    const QString device = QString::fromStdString(status.strDevice);
    const QString named = port + QLatin1Char(' ') + KernelName(status.strNode);
    if (!status.bOpen)
    {
        view.eLevel = status.bWriteFailed ? EConnectionLevel::Bad : EConnectionLevel::Off;
        // A number below 1 names no port: 3 gives "COM3: not open", 0 gives just "not open". A
        // failed write adds its words to either and raises the level from Off to Bad.
        view.strText = status.nPort >= 1 ? port + QStringLiteral(": not open") : QStringLiteral("not open");
        if (status.bWriteFailed)
            view.strText += QStringLiteral(", last write failed");
        // An open error means that an attempt was made and failed, so its reason is shown; without
        // one the tip explains what a closed port means for the panel.
        if (!status.strOpenError.empty())
            view.strToolTip = QStringLiteral("Unable to open %1 (%2): %3")
                                  .arg(port, device, QString::fromStdString(status.strOpenError));
        else
            view.strToolTip = QStringLiteral("No port is open: changes reach the panel only, not the board.");
    }
    else if (status.bDeviceLost)
    {
        view.eLevel = EConnectionLevel::Bad;
        view.strText = named + QStringLiteral(": device lost");
        view.strToolTip =
            QStringLiteral("%1 went away. %2 opens again by itself when the device is back.").arg(device, port);
    }
    else if (status.bWriteFailed)
    {
        view.eLevel = EConnectionLevel::Bad;
        view.strText = named + QStringLiteral(": last write failed");
        view.strToolTip = QStringLiteral("%1 on %2: the last command did not reach the board.").arg(port, device);
    }
    else if (!status.bBoardRead)
    {
        view.eLevel = EConnectionLevel::Warning;
        view.strText = named + QStringLiteral(": open, ") + QLatin1String(kNotRead);
        view.strToolTip = QStringLiteral(
                              "%1 on %2. The panel shows power-up defaults, which may differ from "
                              "the chip, until it has been read from the board.")
                              .arg(port, device);
    }
    else
    {
        view.eLevel = EConnectionLevel::Good;
        view.strText = named + QStringLiteral(": open");
        view.strToolTip = QStringLiteral("%1 on %2; the panel was read from the board.").arg(port, device);
    }
    // Added after the branches so that the hint ends the tip in every state.
    view.strToolTip += QStringLiteral("\nClick for the serial ports.");
    return view;
}

CConnectionIndicator::CConnectionIndicator(CVX2710SFView* pView, QMenu* pMenu, QWidget* pParent)
    : QToolButton(pParent), m_pView(pView)
{
    setObjectName(QStringLiteral("connectionIndicator"));
    setAccessibleName(QStringLiteral("Connection"));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(pMenu);
    // May shrink below its words (they are elided) so the menus keep their room.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    connect(pView, &CVX2710SFView::PortStatusChanged, this, &CConnectionIndicator::Update);
    // Fills the button at once, as the signal brings only later changes.
    Update();
}

const SConnectionView& CConnectionIndicator::Shown() const
{
    return m_shown;
}

void CConnectionIndicator::Update()
{
    // The status is read from the link here, so the button shows the state at the time of the
    // call.
    m_shown = DescribeConnection(m_pView->GetProcessor().GetBoardLink()->GetStatus());
    setText(m_shown.strText);
    setToolTip(m_shown.strToolTip);
    setAccessibleDescription(m_shown.strText);
    setIcon(Dot(LevelColour(m_shown.eLevel, palette()), fontMetrics().height()));
    // A script that opened or closed the port keeps the event loop waiting;
    // the indicator shows the change now all the same.
    if (isVisible())
        repaint();
}

QSize CConnectionIndicator::minimumSizeHint() const
{
    // The dot and an ellipsis: the state's colour stays visible.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = QStringLiteral("\u2026");
    // With a 16 pixel icon and an ellipsis 12 wide the content is 16 + 4 + 12 = 32 wide, before
    // the style adds its own margins. The height is the taller of icon and text.
    const QSize content(option.iconSize.width() + 4 + fontMetrics().horizontalAdvance(option.text),
                        std::max(option.iconSize.height(), fontMetrics().height()));
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, content, this);
}

void CConnectionIndicator::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The size hint less the full text's width is what the dot and margins take. With a hint of
    // 200, a text of 160 and a width of 120, that is 40, leaving 80 for the words. A button
    // narrower than the dot and margins gives a negative room, which is raised to 0 below.
    const int room = width() - (sizeHint().width() - fontMetrics().horizontalAdvance(option.text));
    option.text = fontMetrics().elidedText(option.text, Qt::ElideRight, std::max(room, 0));
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
