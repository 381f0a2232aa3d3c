// Stands in for a pop-out window process in the launcher's tests. Besides the launcher's own
// arguments it takes "--control=<file>": a list of commands, one a line, that the test appends
// to and the stub carries out in order:
//   presence <ISO-8601 time>   writes the presence file for that time
//   exit <code>                ends the process with that code
// Without commands it just stays running (a hung window) for at most a minute.
#include "app/player/pop_out_presence.h"
#include "app/player/pop_out_request.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QString control;
    for (const QString& argument : arguments) {
        if (argument.startsWith(u"--control=")) control = argument.mid(10);
    }
    const std::optional<QString> presenceFile = PopOutRequest::presenceFileFromArgs(arguments);

    qsizetype done = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFile file(control);
        if (!file.open(QIODevice::ReadOnly)) return;
        // Complete lines only: the text after the last line break is still being written.
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (; done < lines.size() - 1; ++done) {
            const QList<QByteArray> words = lines[done].trimmed().split(' ');
            if (words[0] == "presence" && words.size() == 2 && presenceFile) {
                const QDateTime time = QDateTime::fromString(QString::fromUtf8(words[1]), Qt::ISODateWithMs);
                PopOutPresence::write(*presenceFile, QStringLiteral("stub"), time);
            } else if (words[0] == "exit" && words.size() == 2) {
                QCoreApplication::exit(words[1].toInt());
                return;
            }
        }
    });
    poll.start(10);
    QTimer::singleShot(std::chrono::minutes(1), &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
