/*
 * Hands out the process's message service and clock; when none was set, the first call creates the
 * Qt message boxes or the system clock.
 */
#include "Services.h"

#include "QtMessageService.h"
#include "ServiceSlot.h"

MessageService& Services::messages() {
    if (!ServiceSlot<MessageService>::get())
        ServiceSlot<MessageService>::set(std::make_shared<QtMessageService>());
    // The reference lasts only while the slot holds this implementation: a later set drops the
    // slot's share.
    return *ServiceSlot<MessageService>::get();
}

void Services::setMessages(std::shared_ptr<MessageService> impl) {
    ServiceSlot<MessageService>::set(std::move(impl));
}

const Clock& Services::clock() {
    if (!ServiceSlot<Clock>::get())
        ServiceSlot<Clock>::set(std::make_shared<SystemClock>());
    return *ServiceSlot<Clock>::get();
}

void Services::setClock(std::shared_ptr<Clock> impl) {
    ServiceSlot<Clock>::set(std::move(impl));
}
