#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "app/stores/key_value_store.h"
#include "core/downloads/conversion_engine.h"

// The user's downloads: the list ("downloads_v1"), the folder and the format choice, with the
// converter that it owns. The downloads issue gives it its work; for now it holds what it is
// built with.
class DownloadController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
public:
    DownloadController(QString folder, std::shared_ptr<ConversionEngine> engine,
                       std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr)
        : QObject(parent), folder_(std::move(folder)), engine_(std::move(engine)), store_(std::move(store))
    {
    }

    const QString& folder() const { return folder_; }
    ConversionEngine& engine() const { return *engine_; }
    KeyValueStore& store() const { return *store_; }
    // Records queued, downloading or converting; none until downloads run.
    int activeCount() const { return 0; }

signals:
    void changed();

private:
    QString folder_;
    std::shared_ptr<ConversionEngine> engine_;
    std::shared_ptr<KeyValueStore> store_;
};
