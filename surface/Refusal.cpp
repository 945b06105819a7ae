/*
 * Rethrows a copy of the error's message as a new TError from a queued call, once the current
 * event is over.
 */
#include "Refusal.h"

#include "Error.h"

#include <QCoreApplication>
#include <QMetaObject>

void RefuseAfterEvent(QObject* context, const TError& error)
{
    const QString message = error.message();
    QMetaObject::invokeMethod(
        context ? context : QCoreApplication::instance(), [message] { throw TError(message); },
        Qt::QueuedConnection);
}
