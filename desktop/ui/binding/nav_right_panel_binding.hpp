// The right-hand panel's binding: which content it shows (the member list has a binding of
// its own), the search panel's scope, status and results, and the pinned messages of the
// selected channel with their status line.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <string>

#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/keyed_list_model.hpp"
#include "desktop/views/nav/search_pins.hpp"

namespace korvel::desktop::ui {

struct SearchResultRow {
  views::nav::SearchResultItemView view;
  std::string time;  // format_message_time of the timestamp

  bool operator==(const SearchResultRow&) const = default;
};

struct PinnedRow {
  views::nav::PinnedItemView view;
  std::string time;

  bool operator==(const PinnedRow&) const = default;
};

class RightPanelBinding : public QObject, public Refreshable {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the controller")

  Q_PROPERTY(Content content READ content NOTIFY contentChanged)

  // The search panel: the selected scope (0 All Server, 1 This Channel), "Searching...",
  // the count line (empty without results) and the results.
  Q_PROPERTY(int searchScope READ search_scope NOTIFY searchChanged)
  // The scope buttons: [{elementId, label, scope, selected}].
  Q_PROPERTY(QVariantList scopes READ scopes NOTIFY searchChanged)
  Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
  Q_PROPERTY(QString countLine READ count_line NOTIFY searchChanged)
  // Roles: elementId, channelId, messageId, authorName, channelLabel, content, time.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* results READ results CONSTANT)

  // The pins panel: "Loading pinned messages...", "No pinned messages in this channel." or
  // empty, and the pinned messages.
  Q_PROPERTY(QString pinsStatus READ pins_status NOTIFY pinsChanged)
  // Roles: elementId, jumpId, unpinId (empty without the right), channelId, messageId,
  // authorName, content, time.
  Q_PROPERTY(korvel::desktop::ui::KeyedListModelBase* pins READ pins CONSTANT)
  // The panels' fixed texts and ids: searchTitle, searchCloseId, runId, runLabel,
  // searchPlaceholder,
  // searchingText, pinsTitle, pinsCloseId, jumpLabel, unpinLabel.
  Q_PROPERTY(QVariant texts READ texts CONSTANT)

 public:
  enum class Content { Members = 0, Search = 1, Pins = 2 };
  Q_ENUM(Content)

  RightPanelBinding(BindingContext context, QObject* parent = nullptr);

  void refresh() override;

  Content content() const { return content_; }
  int search_scope() const { return search_scope_; }
  QVariantList scopes() const { return scopes_; }
  // A map; QML reads it by key, which a map-typed property would not let qmllint check.
  QVariant texts() const;
  bool searching() const { return searching_; }
  QString count_line() const { return count_line_; }
  KeyedListModelBase* results() const { return results_; }
  QString pins_status() const { return pins_status_; }
  KeyedListModelBase* pins() const { return pins_; }

  // "close-search-drawer" and "close-pins-drawer": back to the member list.
  Q_INVOKABLE void closePanel();
  // "scope-all" (0) and "scope-ch" (1); no search starts.
  Q_INVOKABLE void setSearchScope(int scope);
  // "run-search-btn".
  Q_INVOKABLE void runSearch();
  // A result, or a pinned message's "Jump".
  Q_INVOKABLE void jumpToMessage(const QString& channelId, const QString& messageId);
  // A pinned message's "Unpin".
  Q_INVOKABLE void unpin(const QString& messageId);

 signals:
  void contentChanged();
  void searchChanged();
  void pinsChanged();

 private:
  BindingContext context_;
  KeyedListModel<SearchResultRow>* results_;
  KeyedListModel<PinnedRow>* pins_;
  Content content_ = Content::Members;
  int search_scope_ = 0;
  QVariantList scopes_;
  bool searching_ = false;
  QString count_line_;
  QString pins_status_;
};

}  // namespace korvel::desktop::ui
