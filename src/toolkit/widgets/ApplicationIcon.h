#pragma once

#include <QImage>
#include <QList>

#include <future>

class QIcon;

// The program's own icon in every size it carries, so that a scaled screen gets a picture drawn
// for its size. The images are decoded on a thread of their own while the window is built.
class ApplicationIcon {
public:
    ApplicationIcon();

    // Waits for the images, once.
    QIcon Take();

private:
    std::future<QList<QImage>> images;
};
