#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "app/stores/key_value_store.h"
#include "core/device/motion_decision.h"

// Whether decorative animations run, decided once per start and learnt from slow frames: the
// first slow report stops them and leaves the running version code under
// "welcome_motion_still", so the next start of the same version stays still.
class MotionPolicy : public QObject {
    Q_OBJECT
public:
    static constexpr const char* slowMarkerKey = "welcome_motion_still";

    // Builds the decision's inputs from the stored marker.
    using InputsBuilder = std::function<MotionInputs(const std::optional<QString>& slowMarker)>;

    // Decides and becomes the process-wide policy (replacing an earlier one).
    static MotionPolicy* initialize(std::shared_ptr<KeyValueStore> store, QString versionCode,
                                    const InputsBuilder& inputs);
    // None before initialize.
    static MotionPolicy* instance();

    MotionReason reason() const { return reason_; }
    bool reportedSlow() const { return reportedSlow_; }
    const QString& versionCode() const { return versionCode_; }
    // A decorative, repeating animation may run now.
    bool animates() const { return reason_ == MotionReason::animate && !reportedSlow_; }

    // Only the first report acts; a failed write of the marker is written to the console.
    QCoro::Task<void> reportSlow();

signals:
    void changed();

private:
    MotionPolicy(std::shared_ptr<KeyValueStore> store, QString versionCode, MotionReason reason);

    std::shared_ptr<KeyValueStore> store_;
    QString versionCode_;
    MotionReason reason_;
    bool reportedSlow_ = false;
};
