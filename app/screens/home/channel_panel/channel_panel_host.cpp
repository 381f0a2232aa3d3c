/*
 * Owns the channel panel's model and keeps it fed from the home. Changes of the home, the view
 * index, the guide page or the guide's state all lead to sync(), which picks a view, derives a key
 * from it and replaces the model only when that key differs. It then pushes the current state into
 * the model. Requests go the other way through the callbacks of servicesOf(), which look the home
 * up again on each call. Window size changes skip sync() and reach the model directly.
 */
#include "app/screens/home/channel_panel/channel_panel_host.h"

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/home_dialogs.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/selection_routine.h"
#include "app/tv/television_scope.h"
#include "core/epg/reminder_store.h"
#include "core/models/content_kind.h"
#include "core/util/start_detached.h"

ChannelPanelHost::ChannelPanelHost(QObject* parent) : QObject(parent) {}

ChannelPanelHost::~ChannelPanelHost()
{
    // The QObject destructor would also disconnect, but only after this class's members are gone.
    // Doing it here keeps sync() from running on them.
    disconnect(homeConnection_);
    for (const QMetaObject::Connection& connection : std::as_const(guideConnections_))
        disconnect(connection);
}

void ChannelPanelHost::setHome(HomeController* home)
{
    if (home_ == home) return;
    disconnect(homeConnection_);
    // These signals come from the AppController, not from the home, so they are tracked and
    // dropped separately. Left connected, they would pile up with each new home.
    for (const QMetaObject::Connection& connection : std::as_const(guideConnections_))
        disconnect(connection);
    guideConnections_.clear();
    home_ = home;
    if (home_) {
        homeConnection_ = connect(home_, &HomeController::changed, this, &ChannelPanelHost::sync);
        // The guide's phase and refresh change without a rebuild of the home.
        for (const auto signal : {&AppController::epgPhaseChanged, &AppController::guideDerivedChanged,
                                  &AppController::epgRefreshingChanged})
            guideConnections_ << connect(&home_->controller(), signal, this, &ChannelPanelHost::sync);
    }
    emit homeChanged();
    sync();
}

void ChannelPanelHost::setViewIndex(int index)
{
    if (viewIndex_ == index) return;
    viewIndex_ = index;
    emit homeChanged();
    sync();
}

void ChannelPanelHost::setGuidePage(bool guidePage)
{
    if (guidePage_ == guidePage) return;
    guidePage_ = guidePage;
    emit homeChanged();
    sync();
}

void ChannelPanelHost::setWindowWidth(qreal width)
{
    if (windowWidth_ == width) return;
    windowWidth_ = width;
    emit homeChanged();
    if (model_) model_->setWindow(windowWidth_, windowHeight_);
}

void ChannelPanelHost::setWindowHeight(qreal height)
{
    if (windowHeight_ == height) return;
    windowHeight_ = height;
    emit homeChanged();
    if (model_) model_->setWindow(windowWidth_, windowHeight_);
}

ChannelPanelServices ChannelPanelHost::servicesOf(HomeController& home)
{
    // The callbacks hold a guarded pointer, not the reference, because they may be called after
    // the home is gone. Most go through usable(), which also refuses a disposed home, and then do
    // nothing or return false.
    QPointer<HomeController> alive(&home);
    const auto usable = [alive] { return alive && !alive->disposed(); };
    ChannelPanelServices s;
    // The clock and the texts must always give a value, so without a home they fall back to the
    // system time and the current language.
    s.now = [alive] { return alive ? alive->controller().now() : QDateTime::currentDateTime(); };
    s.l10n = [alive]() -> const AppLocalizations& { return alive ? alive->l10n() : currentL10n(); };
    s.select = [alive, usable](const ChannelPtr& channel) {
        if (usable()) alive->selection().select(channel);
    };
    s.isFavorite = [alive, usable](const Channel& channel) {
        return usable() && alive->homeLibrary().isFavoriteChannel(channel);
    };
    s.toggleFavorite = [alive, usable](const ChannelPtr& channel) {
        if (!usable()) return;
        startDetached(alive->homeLibrary().toggleFavoriteChannel(channel),
                      QStringLiteral("No se pudo cambiar el favorito"));
    };
    s.organize = [alive, usable](const ChannelPtr& channel, bool withFavorite) {
        if (usable() && alive->organizeEnabled()) alive->selection().organizeChannel(channel, withFavorite);
    };
    // Holding OK in TV mode on a live row opens the organize dialog with the favourite option;
    // elsewhere the row keeps its own handlers.
    s.organizeLongPress = [alive, usable](const ChannelPtr& channel) -> std::function<void()> {
        if (!usable() || !channel || !alive->organizeEnabled() || !TelevisionScope::of()) return {};
        if (channel->kind() != ContentKind::live) return {};
        // Checked again inside, since the returned handler can run long after the conditions above
        // were met.
        return [alive, usable, channel] {
            if (usable()) alive->selection().organizeChannel(channel, true);
        };
    };
    s.reloadEpg = [alive, usable] {
        if (usable()) alive->controller().reloadEpgLater();
    };
    s.showProgramme = [alive, usable](const ChannelPtr& channel, const Programme& programme,
                                      bool allowWatch) {
        if (!usable()) return;
        // The dialog may call this later, so it too checks the home at that moment.
        const auto watch = [alive, usable](const ChannelPtr& chosen) {
            if (usable()) alive->selection().select(chosen);
        };
        alive->dialogs().showProgrammeDialog(channel, programme, alive->controller(), watch, allowWatch);
    };
    s.showReminders = [alive, usable] {
        if (usable()) alive->dialogs().showRemindersDialog(alive->controller().reminders());
    };
    s.hasReminder = [alive, usable](const Channel& channel, const Programme& programme) {
        return usable() && alive->controller().reminders().hasReminder(channel, programme);
    };
    return s;
}

// Safe to repeat: with an unchanged key the same model stays and merely receives its inputs again.
void ChannelPanelHost::sync()
{
    HomeController* home = home_;
    const HomeView* view = nullptr;
    // A negative viewIndex_ follows the home's own index; without a home the position is -1, which
    // selects no view.
    int position = viewIndex_ >= 0 ? viewIndex_ : (home ? home->viewIndex() : -1);
    if (guidePage_ && home && !home->disposed()) {
        const QList<HomeView>& views = home->views().views();
        // The guide page ignores viewIndex_. It takes the first view of kind `all`, so position 2
        // if that view is third, else position 0, or -1 when there are no views.
        position = views.isEmpty() ? -1 : 0;
        for (qsizetype i = 0; i < views.size(); ++i)
            if (views.at(i).kind == HomeViewKind::all) {
                position = int(i);
                break;
            }
    }
    // The position is checked against the count because viewIndex_ may point past the current
    // views.
    if (home && !home->disposed() && home->tab() == HomeController::Tab::live && position >= 0 &&
        position < home->views().count())
        view = &home->views().views().at(position);
    HomeViewsModel::ListChoice choice = view ? home->views().listFor(*view) : HomeViewsModel::ListChoice{};
    // The guide page lists the view's channels whatever the view's own list element is.
    if (guidePage_ && view) choice.panel = HomeViewsModel::Panel::channels;
    QString key =
        choice.panel == HomeViewsModel::Panel::channels ? home->views().listKey(position) : QString();
    // Built from the source alone, so the guide page keeps its model when the position shifts and
    // gets a new one when the source changes.
    if (guidePage_ && view) key = QStringLiteral("guide-") + home->sourceIdText();

    if (key != key_) {
        key_ = key;
        // Deletion waits for the event loop, so modelChanged can move readers off the old model
        // first.
        if (model_) model_->deleteLater();
        model_ = key.isEmpty() ? nullptr : new ChannelPanelModel(servicesOf(*home), this);
        // A new model has missed the earlier size setters, so it gets the stored size before it is
        // announced.
        if (model_) model_->setWindow(windowWidth_, windowHeight_);
        emit modelChanged();
    }
    // An empty key ends here with no model. Below, home and view are used unchecked, so a key may
    // only be non-empty when there is a view.
    if (!model_) return;

    AppController& app = home->controller();
    model_->setLite(home->lite());
    model_->setTv(TelevisionScope::of());
    model_->setPreferGuide(guidePage_ || choice.events);
    model_->setSelected(home->selected());
    model_->setDetachedUrls(home->detached());
    model_->setGuide({app.guide(), app.epgPhase(), app.guideDerived(), app.epgRefreshing()});
    // A view without channels passes an empty list.
    model_->setChannels(view->channels.value_or(QList<ChannelPtr>()), home->index());
}
