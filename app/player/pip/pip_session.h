#pragma once

class PlayerController;

// A participant on the picture-in-picture coordinator's stack; the top one's state counts.
class PipSession {
public:
    virtual ~PipSession() = default;
    virtual PlayerController* player() const = 0;
    // The home screen's preview pane rather than a full page.
    virtual bool isInline() const = 0;
    // Recomputes the state and hands it to the coordinator.
    virtual void resync() = 0;
};

// Width over height of the player's video: the engine's own figure when it knows one, else 16/9.
double pipAspectOf(const PlayerController* player);
