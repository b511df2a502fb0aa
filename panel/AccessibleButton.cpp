/*
 * Gives assistive tools such as screen readers their view of check boxes, radio buttons and push
 * buttons. InstallAccessibleButtons registers a factory with Qt, which calls it when an interface
 * is wanted for an object; the factory answers with a CAccessibleButton, or with null to leave the
 * object to Qt's other factories. The interface holds no state of its own: role, state, name and
 * actions are read from the live button at each call.
 */
#include "AccessibleButton.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QPushButton>

namespace
{
// Push radios are made checkable after they are built, so the kind is
// read from the button each time.
class CAccessibleButton : public QAccessibleWidget
{
public:
    explicit CAccessibleButton(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        const QAbstractButton* button = Button();
        if (!button->isCheckable())
            return QAccessible::Button;
        // An exclusive QButtonGroup makes the difference: a checkable push button in one reports
        // RadioButton, without a group CheckBox.
        return button->group() && button->group()->exclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QAbstractButton* button = Button();
        state.checkable = button->isCheckable();
        state.checked = button->isChecked();
        state.pressed = button->isDown();
        if (const auto* push = qobject_cast<const QPushButton*>(button))
            state.defaultButton = push->isDefault();
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // A name set explicitly on the widget wins; otherwise the caption serves without its
        // mnemonic mark, so "&Open" is read as "Open".
        if (t == QAccessible::Name && text.isEmpty())
        {
            text = Button()->text();
            text.remove(QLatin1Char('&'));
        }
        return text;
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (Button()->isCheckable())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        // Both actions go through click(), so clicked() is emitted as for the mouse; setChecked()
        // would not emit it.
        if (name == pressAction() || name == toggleAction())
        {
            // click() does nothing on a disabled button, as the mouse.
            Button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because the constructor accepts nothing but a QAbstractButton.
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* CreateAccessibleButton(const QString& className, QObject* pObject)
{
    // Asked once per class of the object's hierarchy, most derived first;
    // tool buttons and the like keep Qt's own interfaces.
    const bool isOurs = className == QLatin1String("QCheckBox") || className == QLatin1String("CPanelCheckBox") ||
                        className == QLatin1String("QPushButton") || className == QLatin1String("QRadioButton");
    auto* button = qobject_cast<QAbstractButton*>(pObject);
    // The name must be the object's own class, so a subclass of QPushButton not listed above is
    // refused at its base class too.
    if (!isOurs || !button || className != QLatin1String(pObject->metaObject()->className()))
        return nullptr;
    return new CAccessibleButton(button);
}
}

void InstallAccessibleButtons()
{
    // The static's initialiser runs once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(CreateAccessibleButton);
        return true;
    }();
    (void)installed;
}
