/*
 * Holds the caption text, which stays empty until OnNewDocument sets it.
 */
#include "VXB2710Doc.h"

void CVXB2710Doc::OnNewDocument()
{
    m_strTitle = QStringLiteral("Control Panel");
}

const QString& CVXB2710Doc::GetTitle() const
{
    return m_strTitle;
}
