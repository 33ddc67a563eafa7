#include "App/MemoryTrim.h"

#include <QTimer>
#include <malloc.h>

namespace MemoryTrim {

void soon()
{
    static QTimer* timer = [] {
        auto* single = new QTimer; // lives as long as the application; a burst of closes trims once
        single->setSingleShot(true);
        single->setInterval(1000);
        QObject::connect(single, &QTimer::timeout, [] { malloc_trim(0); });
        return single;
    }();
    timer->start();
}

}
