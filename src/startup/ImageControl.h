#pragma once

#include <QString>

// What picture storage needs of the chart-image control: write its current image to a file in
// its own save format, and load an image from a file. False when the control cannot.
class ImageControl {
public:
    virtual ~ImageControl() = default;
    virtual bool saveToFile(const QString& path) = 0;
    virtual bool loadFromFile(const QString& path) = 0;
};
