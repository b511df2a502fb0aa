#pragma once

#include <QCheckBox>

// A check box that says when the user flips it (a click, its key, its
// accessible action) as the mark changes, before Qt repaints the box, so
// that the register write it makes goes out without waiting for the paint.
// Setting the box from the model says nothing.
class CPanelCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

signals:
    void Flipped();

protected:
    void nextCheckState() override;
};
