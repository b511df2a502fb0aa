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
    explicit CAccessibleButton(QAbstractButton* pButton)
        : QAccessibleWidget(pButton, QAccessible::Button)
    {
    }

    QAccessible::Role role() const override
    {
        const QAbstractButton* pButton = Button();
        if (!pButton->isCheckable())
            return QAccessible::Button;
        return pButton->group() && pButton->group()->exclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QAbstractButton* pButton = Button();
        state.checkable = pButton->isCheckable();
        state.checked = pButton->isChecked();
        state.pressed = pButton->isDown();
        if (const auto* pPush = qobject_cast<const QPushButton*>(pButton))
            state.defaultButton = pPush->isDefault();
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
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
        if (name == pressAction() || name == toggleAction())
        {
            // click() does nothing on a disabled button, as the mouse.
            Button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* Button() const
    {
        return static_cast<QAbstractButton*>(widget());
    }
};

QAccessibleInterface* CreateAccessibleButton(const QString& className, QObject* pObject)
{
    // Asked once per class of the object's hierarchy, most derived first;
    // tool buttons and the like keep Qt's own interfaces.
    const bool bOurs = className == QLatin1String("QCheckBox") || className == QLatin1String("QPushButton")
                    || className == QLatin1String("QRadioButton");
    auto* pButton = qobject_cast<QAbstractButton*>(pObject);
    if (!bOurs || !pButton || className != QLatin1String(pObject->metaObject()->className()))
        return nullptr;
    return new CAccessibleButton(pButton);
}
}

void InstallAccessibleButtons()
{
    static const bool s_bInstalled = [] {
        QAccessible::installFactory(CreateAccessibleButton);
        return true;
    }();
    (void)s_bInstalled;
}
