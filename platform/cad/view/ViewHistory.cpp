// The earlier views, by drawing. Each drawing's list watches the drawing for
// its goodbye; a list whose drawing went is dropped at the next call (not
// inside the drawing's own notification), so a new drawing at the same
// address starts with no views.
#include "platform/cad/view/ViewHistory.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbReactors.h"

#include <deque>
#include <memory>
#include <unordered_map>

namespace cad::view {

namespace {

struct History : AcDbDatabaseReactor {
    AcDbDatabase* db;
    std::deque<SavedView> views;

    explicit History(AcDbDatabase& d) : db(&d) { db->addReactor(this); }
    ~History() override {
        if (db != nullptr)
            db->removeReactor(this);
    }
    History(const History&) = delete;
    History& operator=(const History&) = delete;
    void goodbye(const AcDbDatabase*) override {
        // The database removes its reactors itself after this.
        db = nullptr;
        views.clear();
    }
};

std::unordered_map<const AcDbDatabase*, std::unique_ptr<History>>& histories() {
    static std::unordered_map<const AcDbDatabase*, std::unique_ptr<History>> s_histories;
    return s_histories;
}

void dropGone() {
    std::erase_if(histories(), [](const auto& entry) { return entry.second->db == nullptr; });
}

History* find(const AcDbDatabase& db) {
    dropGone();
    auto found = histories().find(&db);
    return found == histories().end() ? nullptr : found->second.get();
}

} // namespace

SavedView viewOf(const AcDbDatabase& db) {
    return {{db.viewctr().x, db.viewctr().y}, db.viewsize()};
}

void rememberView(AcDbDatabase& db, const SavedView& view) {
    History* history = find(db);
    if (history == nullptr)
        history = histories().emplace(&db, std::make_unique<History>(db)).first->second.get();
    if (!history->views.empty() && history->views.back() == view)
        return;
    history->views.push_back(view);
    while (history->views.size() > kPreviousViews)
        history->views.pop_front();
}

std::optional<SavedView> takePreviousView(AcDbDatabase& db) {
    History* history = find(db);
    if (history == nullptr || history->views.empty())
        return std::nullopt;
    const SavedView view = history->views.back();
    history->views.pop_back();
    return view;
}

std::size_t previousViewCount(const AcDbDatabase& db) {
    const History* history = find(db);
    return history == nullptr ? 0 : history->views.size();
}

} // namespace cad::view
