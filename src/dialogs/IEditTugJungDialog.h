#pragma once

#include <QString>

#include <memory>

// The special-note editor, as the wizard opens it. Each member returns true when the clerk
// confirmed a note; strCode (five characters) and strContents are set only then.
class IEditTugJungDialog {
public:
    virtual ~IEditTugJungDialog() = default;

    // A statement-level note (MT001, MT002, MT005, MT998, MT999).
    virtual bool GetNewItem4Myeong(QString& strCode, QString& strContents) = 0;
    // A line-level note (JS009, JS010, JS011, JT002, JX999).
    virtual bool GetNewItem4Jul(QString& strCode, QString& strContents) = 0;

    // The installed implementation, or the real window when none is installed.
    static IEditTugJungDialog& instance();
    // Installs an implementation (tests script the clerk's choice); null goes back to the window.
    static void install(std::shared_ptr<IEditTugJungDialog> impl);
};
