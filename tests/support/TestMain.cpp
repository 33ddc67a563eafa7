#include <QCoreApplication>
#include <gtest/gtest.h>

// The Qt application object comes first: timers, events and file watching need it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
