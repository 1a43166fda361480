/*
 * Chooses the copy-note dialog the wizard talks to. An implementation held in the ServiceSlot is
 * used when there is one; otherwise a static adapter hands the call, unchanged, to the window
 * class's static function.
 */
#include "ICopyFreeNoteDialog.h"

#include "frmEDICopyFromFreeToEDINote.h"
#include "platform/ServiceSlot.h"

namespace {

class WindowCopyFreeNote : public ICopyFreeNoteDialog {
public:
    bool CopyFreeNoteToEDINote(QWidget* frmOwner, qint32 lngCustPK, int intYear, int intMonth,
                               QString& strEDINote) override {
        return frmEDICopyFromFreeToEDINote::CopyFreeNoteToEDINote(frmOwner, lngCustPK, intYear,
                                                                  intMonth, strEDINote);
    }
};

} // namespace

ICopyFreeNoteDialog& ICopyFreeNoteDialog::instance() {
    if (ICopyFreeNoteDialog* installed = ServiceSlot<ICopyFreeNoteDialog>::get())
        return *installed;
    // Built once, on first use, and kept; it holds no state of its own.
    static WindowCopyFreeNote window;
    return window;
}

void ICopyFreeNoteDialog::install(std::shared_ptr<ICopyFreeNoteDialog> impl) {
    ServiceSlot<ICopyFreeNoteDialog>::set(std::move(impl));
}
