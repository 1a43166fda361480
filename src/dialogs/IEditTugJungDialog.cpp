/*
 * Picks the special-note editor behind instance(). An implementation set in the ServiceSlot comes
 * first; without one, a static adapter passes both note kinds to the window class's static
 * functions.
 */
#include "IEditTugJungDialog.h"

#include "frmEditTugJung.h"
#include "platform/ServiceSlot.h"

namespace {

class WindowEditTugJung : public IEditTugJungDialog {
public:
    bool GetNewItem4Myeong(QString& strCode, QString& strContents) override {
        return frmEditTugJung::GetNewItem4Myeong(strCode, strContents);
    }
    bool GetNewItem4Jul(QString& strCode, QString& strContents) override {
        return frmEditTugJung::GetNewItem4Jul(strCode, strContents);
    }
};

} // namespace

IEditTugJungDialog& IEditTugJungDialog::instance() {
    if (IEditTugJungDialog* installed = ServiceSlot<IEditTugJungDialog>::get())
        return *installed;
    // Only reached while the slot's get() returns null; it is created once.
    static WindowEditTugJung window;
    return window;
}

void IEditTugJungDialog::install(std::shared_ptr<IEditTugJungDialog> impl) {
    ServiceSlot<IEditTugJungDialog>::set(std::move(impl));
}
