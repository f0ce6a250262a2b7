#include "app/CommandLine.h"
#include "app/Program.h"
#include "platform/files/ProgramFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/FontConfiguration.h"
#include "platform/ui/QtEventLoop.h"
#include "platform/ui/QtTranslation.h"

#include <QApplication>
#include <iostream>
#include <string>
#include <utility>

int main(int argc, char** argv)
{
    if (auto exitCode = gorvane::AnswerInformationOptions(argc, argv, std::cout))
        return *exitCode;
    if (auto exitCode = gorvane::RunSubcommand(argc, argv, std::cout, std::cerr))
        return *exitCode;
    // Refused before the application connects to a display, which a refusal needs none of.
    if (auto exitCode = gorvane::RefuseBeforeDisplay(argc, argv, std::cerr))
        return *exitCode;
    platform::ui::FontConfigurationReader fonts;
    QApplication application(argc, argv);
    platform::ui::UseQtEventLoop();
    platform::ui::UseQtTranslation();
    // Before anything can end the application: its end frees the font configuration.
    fonts.Wait();
    if (auto exitCode = gorvane::RefuseOtherArguments(argc, argv, std::cerr))
        return *exitCode;
    std::string exeName = platform::files::ProgramFile();
    if (exeName.empty())
        exeName = QCoreApplication::applicationFilePath().toStdString();
    platform::ui::Application::SetExeName(std::move(exeName));
    gorvane::Program program;
    // No notice text could be found or made: a start that failed, as its box told.
    if (!program.Started())
        return 1;
    return program.Run();
}
