#include "clsEDITemp060.h"

#include "platform/Services.h"
#include "platform/SqlUtil.h"

clsEDITemp060::clsEDITemp060(QObject* parent) : QObject(parent) {}

clsEDITemp060::~clsEDITemp060() { SqlUtil::closeAndRemove(m_cnEDI); }

void clsEDITemp060::ShowConnectFailure() {
    Services::messages().notice(
        QStringLiteral("보험 청구 작업"),
        {QStringLiteral("데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.")},
        MessageService::Icon::Information);
}
