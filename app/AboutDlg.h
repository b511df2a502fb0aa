#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the application icon, the program's name and version, one
// line on what it is, and OK.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);

    // The version line.
    QLabel* VersionLabel() const;
    QPushButton* OkButton() const;

private:
    void OnInitDialog();

    QLabel* m_pVersion;
    QPushButton* m_pOk;
};
