#pragma once

#include <QString>

// What picture storage needs of the annotation control: write its annotations to a file in its
// own format, and read them back from a file. False when the control cannot.
class AnnotationControl {
public:
    virtual ~AnnotationControl() = default;
    virtual bool saveToFile(const QString& path) = 0;
    virtual bool loadFromFile(const QString& path) = 0;
};
