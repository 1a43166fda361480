#pragma once

#include <QImage>

// What picture storage needs of a picture box: its persistent image (what it shows and what is
// saved as a bitmap) and taking a loaded picture. Windows implement it over a QLabel; tests fake
// it.
class PictureBox {
public:
    virtual ~PictureBox() = default;
    virtual QImage image() const = 0;
    virtual void setPicture(const QImage& picture) = 0;
};
