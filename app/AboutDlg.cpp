/*
 * Builds a fixed-size dialog from child widgets placed in dialog units, which are measured from
 * the dialog's own font. The constructor creates the widgets first and calls OnInitDialog last,
 * because that step writes to the version label and moves the focus to OK. Clicking OK accepts the
 * dialog, and the accessors return children that the dialog owns.
 */
#include "AboutDlg.h"

#include "AppIcon.h"

#include "console/ControlIds.h"
#include "console/DialogUnits.h"

#include "Version.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("About VXB2710"));
    // Set before units is built, since the units are taken from font().
    setFont(CDialogUnits::SansSerif8());
    const CDialogUnits units(font());

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    // Only the position follows the font; the size stays 32 by 32 pixels to match the pixmap.
    icon->setGeometry(units.X(11), units.Y(17), 32, 32);

    m_pVersion = new QLabel(this);
    m_pVersion->setObjectName(QString::number(kIdAboutVersion));
    m_pVersion->setGeometry(units.Rect(40, 10, 130, 8));
    // The first line is the fixed text of the original program; the real
    // version goes beside it.
    m_pVersion->setToolTip(QStringLiteral("Version %1").arg(QLatin1String(kProgramVersion)));

    auto* about = new QLabel(QStringLiteral("VX2710 speakerphone evaluation board control program"), this);
    about->setGeometry(units.Rect(40, 25, 130, 18));
    about->setWordWrap(true);

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QString::number(kIdAboutOk));
    m_pOk->setGeometry(units.Rect(178, 7, 32, 14));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(units.X(217), units.Y(55));
    OnInitDialog();
}

QLabel* CAboutDlg::VersionLabel() const
{
    return m_pVersion;
}

QPushButton* CAboutDlg::OkButton() const
{
    return m_pOk;
}

void CAboutDlg::OnInitDialog()
{
    m_pVersion->setText(QStringLiteral("VXB2710.exe v1.0"));
    m_pOk->setFocus();
}
