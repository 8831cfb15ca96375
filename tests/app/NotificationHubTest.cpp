/*
 * Checks that the hub passes a posted notification to the subscribers alive at that moment, in the
 * order they connected. Each subscriber connects itself on construction, filters by type and
 * writes its name to a log shared with the test, so the order of names is the order of calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/trackable.hpp>

#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"

namespace NotificationHubTests {

namespace {

// A subscriber as the browsers are: it binds itself and keeps no connection.
class Subscriber : public boost::signals2::trackable {
 public:
  Subscriber(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {
    // Boost.Signals2 finds the trackable base through the bound pointer; it could not see one
    // captured by a lambda.
    LMR::Notifications::Hub::instance().connect(boost::bind(&Subscriber::notify, this, boost::placeholders::_1));
  }

  void notify(boost::shared_ptr<LMR::Notifications::Notification> notification) {
    // Anything but a preference change is ignored; a subscriber may keep it.
    if (!dynamic_cast<LMR::PreferencesChanged*>(notification.get())) return;
    mKept = notification;
    mLog.push_back(mName);
  }

  boost::shared_ptr<LMR::Notifications::Notification> mKept;

 private:
  std::string mName;
  std::vector<std::string>& mLog;
};

class OtherNotification : public LMR::Notifications::Notification {};

TEST(NotificationHub, PostsReachTheLivingSubscribersInConnectionOrder) {
  LMR::Notifications::Hub& hub = LMR::Notifications::Hub::instance();
  EXPECT_EQ(&hub, &LMR::Notifications::Hub::instance());
  std::vector<std::string> log;
  Subscriber clips("clip browser", log);
  auto looks = std::make_unique<Subscriber>("look library", log);

  const auto changed = boost::make_shared<LMR::PreferencesChanged>();
  hub.post(changed);
  EXPECT_EQ(log, (std::vector<std::string>{"clip browser", "look library"}));
  EXPECT_EQ(clips.mKept, changed);

  log.clear();
  hub.post(boost::make_shared<OtherNotification>());
  EXPECT_TRUE(log.empty());

  // A subscriber that went is disconnected with it.
  looks.reset();
  hub.post(boost::make_shared<LMR::PreferencesChanged>());
  EXPECT_EQ(log, (std::vector<std::string>{"clip browser"}));
  // The clip browser now keeps the newer notification and the look library's copy went with it, so
  // a count above 1 would mean that something else still holds the first.
  EXPECT_EQ(changed.use_count(), 1);
}

}  // namespace

}  // namespace NotificationHubTests
