#include "prepare/E01_ConvertRTG2KSX.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"

CE01_ConvertRTG2KSX::CE01_ConvertRTG2KSX(const QString& rtgPath) : m_strRTGFName(rtgPath) {}
CE01_ConvertRTG2KSX::~CE01_ConvertRTG2KSX() = default;

int CE01_ConvertRTG2KSX::SetKSXFName()
{
    if (CZWTApp* app = CZWTApp::Instance())
        m_strKSXFName = app->GetINI()->GetText(CZWTINI::kRtgFNameKsx);
    return 0;
}

int CE01_ConvertRTG2KSX::ExecProc()
{
    ZWT_TRACE("CE01_ConvertRTG2KSX::ExecProc");
    // The RTG converter is not part of this build yet; an unconverted file must not open as a style sheet.
    ZWT_LOG(1, QStringLiteral("CE01_ConvertRTG2KSX::ExecProc() RTG 変換が組み込まれていません：") + m_strRTGFName);
    ZWT_TRACE_ERROR();
    return 1;
}
