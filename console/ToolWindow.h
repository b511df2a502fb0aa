#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

// A tool window of the program, the console or the register details: made on
// demand and gone when closed, while the object that owns it lives on.
// Escape closes it like the close box.
class CToolWindow : public QDialog
{
public:
    // onDestroyed runs when the window goes, however it is closed.
    CToolWindow(QWidget* pParent, Qt::WindowFlags flags, std::function<void()> onDestroyed);
    ~CToolWindow() override;

    // The control that takes the keyboard focus whenever the window opens;
    // none leaves the focus where the window puts it.
    void SetFocusControl(QWidget* pControl);
    QWidget* FocusControl() const;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    std::function<void()> m_onDestroyed;
    QPointer<QWidget> m_pFocusControl;
};

// The one window of a tool dialog.
class CToolWindowSlot
{
public:
    CToolWindowSlot() = default;
    // The window goes with the slot.
    ~CToolWindowSlot();
    CToolWindowSlot(const CToolWindowSlot&) = delete;
    CToolWindowSlot& operator=(const CToolWindowSlot&) = delete;

    // Shows and focuses the window; when there is none, create() makes it
    // first. True when the window was made now.
    bool CreateOrFocus(const std::function<CToolWindow*()>& create);
    bool HasWindow() const;
    CToolWindow* Window() const;

private:
    QPointer<CToolWindow> m_pWindow;
};
