#pragma once

#include "link/PortStatus.h"

#include <QString>
#include <QToolButton>

class CVX2710SFView;
class QMenu;

// How the connection looks: the words, the tool tip and a colour level.
enum class EConnectionLevel
{
    Good,
    Warning,
    Bad,
    Off,
};

struct SConnectionView
{
    QString strText;
    QString strToolTip;
    EConnectionLevel eLevel = EConnectionLevel::Off;
};

// The words for a status; the device is named by its kernel name
// ("ttyUSB0", "pts/3") when the path leads to one.
SConnectionView DescribeConnection(const SPortStatus& status);

// The connection indicator in the menu bar's corner: the open COMn and its
// device, the state in words and colour, the details in its tool tip. It
// follows the view's port status signal, so it costs nothing while the
// status stays as it is. Clicking it opens the corner's menu.
class CConnectionIndicator : public QToolButton
{
    Q_OBJECT
public:
    CConnectionIndicator(CVX2710SFView* pView, QMenu* pMenu, QWidget* pParent = nullptr);

    const SConnectionView& Shown() const;

    QSize minimumSizeHint() const override;

protected:
    // Words that do not fit are elided where they are drawn; text() keeps
    // them whole, and the tool tip and accessible description say them all.
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void Update();

    CVX2710SFView* m_pView;
    SConnectionView m_shown;
};
