#pragma once

#include <QString>

class TextUtil {
public:
    // Spaces (only spaces) removed at both ends: the claim tables and the clinic's codes pad with
    // spaces, while a line break inside a note is content.
    static QString trimBlanks(const QString& text);
};
