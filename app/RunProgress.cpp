#include "RunProgress.h"

#include "MenuBarCorner.h"

#include <QApplication>

#include <algorithm>

CRunProgress::CRunProgress(CMenuBarCorner& corner) : QLabel(&corner), m_corner(corner)
{
    setObjectName(QStringLiteral("runProgress"));
    setAccessibleName(QStringLiteral("Script progress"));
    hide();
    corner.AddWidget(this);
}

void CRunProgress::RunStarted(const std::string& name, int lines)
{
    const bool first = m_state.IsEmpty();
    m_state.Start(name, lines);
    // Room for the widest text of this run now, so that the label need not
    // grow while the event loop cannot lay it out; while it runs, nothing
    // else in the corner can change or be used, so the label has the corner
    // to itself.
    const int widest = fontMetrics().horizontalAdvance(QString::fromStdString(m_state.WidestText())) + 2 * margin() +
                       fontMetrics().averageCharWidth();
    const int width = std::min(widest, m_corner.Room());
    if (first || width > minimumWidth())
    {
        setMinimumWidth(first ? width : std::max(width, minimumWidth()));
        if (first)
            setText(QString());
        m_corner.ShowOnly(this);
    }
    // A file dialog that has just closed leaves its image on the screen
    // until the windows below it are painted again, which the event loop
    // would do only after the run.
    for (QWidget* pWindow : QApplication::topLevelWidgets())
    {
        if (pWindow->isVisible())
            pWindow->repaint();
    }
}

void CRunProgress::RunLine(int line)
{
    m_state.Line(line);
    ShowText();
}

void CRunProgress::RunEnded()
{
    m_state.End();
    if (!m_state.IsEmpty())
    {
        ShowText();
        return;
    }
    hide();
    setText(QString());
    setMinimumWidth(0);
    m_corner.ShowAll();
}

void CRunProgress::ShowText()
{
    // A long script name gives way first; the numbers stay.
    const QString text = QString::fromStdString(m_state.Text());
    setText(fontMetrics().elidedText(text, Qt::ElideLeft, width() - 2 * margin()));
    repaint();
}
