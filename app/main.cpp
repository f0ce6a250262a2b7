#include "app/Program.h"
#include "platform/ansi/Ansi.h"
#include "platform/ui/Application.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    platform::ui::Application::SetExeName(
        platform::ansi::FromUtf8(QCoreApplication::applicationFilePath().toStdString()));
    gorvane::Program program;
    if (!program.Started())
        return 0;
    return program.Run();
}
