#include "runtime/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/wait.h"

namespace zavdash::test {
namespace {

constexpr int kRingSlots = 20;

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(IZavDashPb_MSG_Init(), 0); }
  void TearDown() override {
    for (std::thread& thread : threads_) thread.join();
    EXPECT_EQ(IZavDashPb_MSG_Terminate(), 0);
  }

  static void send(int32_t type, uint32_t handle = 0) {
    const IZavDashPb_MSG_T msg{type, handle};
    ASSERT_EQ(IZavDashPb_MSGSND(0, &msg), 0);
  }
  static IZavDashPb_MSG_T receive() {
    IZavDashPb_MSG_T msg{-1, 0};
    EXPECT_EQ(IZavDashPb_MSGRCV(0, &msg, 0), 0);
    return msg;
  }

  std::vector<std::thread> threads_;
};

TEST_F(MessageQueueTest, SenderBlocksOnFullQueueUntilOneReceive) {
  std::atomic<int> sent{0};
  threads_.emplace_back([&sent] {
    for (int type = 0; type <= kRingSlots; type++) {
      send(type);
      sent++;
    }
  });
  ASSERT_TRUE(wait_until([&sent] { return sent == kRingSlots; }));
  EXPECT_EQ(sent, kRingSlots);
  EXPECT_EQ(receive().msgtype, 0);
  ASSERT_TRUE(wait_until([&sent] { return sent == kRingSlots + 1; }));
  for (int type = 1; type <= kRingSlots; type++) EXPECT_EQ(receive().msgtype, type);
}

TEST_F(MessageQueueTest, IndicesWrapAndOrderHolds) {
  constexpr int kMessages = 25;
  for (int type = 0; type < kRingSlots; type++) send(type, 3);
  for (int type = 0; type < 10; type++) EXPECT_EQ(receive().msgtype, type);
  for (int type = kRingSlots; type < kMessages; type++) send(type, 3);
  for (int type = 10; type < kMessages; type++) {
    const IZavDashPb_MSG_T msg = receive();
    EXPECT_EQ(msg.msgtype, type);
    EXPECT_EQ(msg.handle, 3u);
  }
}

// Each sender's messages arrive in its own order, interleaved with the others' and none lost.
TEST_F(MessageQueueTest, MessagesFromManySendersKeepTheirOrder) {
  constexpr uint32_t kSenders = 3;
  constexpr int kEach = 200;
  for (uint32_t sender = 0; sender < kSenders; sender++) {
    threads_.emplace_back([sender] {
      for (int type = 0; type < kEach; type++) send(type, sender);
    });
  }
  int next[kSenders] = {};
  for (int count = 0; count < static_cast<int>(kSenders) * kEach; count++) {
    const IZavDashPb_MSG_T msg = receive();
    ASSERT_LT(msg.handle, kSenders);
    EXPECT_EQ(msg.msgtype, next[msg.handle]++);
  }
}

TEST_F(MessageQueueTest, ReceiveWaitsForASend) {
  std::atomic<bool> received{false};
  threads_.emplace_back([&received] {
    EXPECT_EQ(receive().msgtype, 7);
    received = true;
  });
  send(7);
  EXPECT_TRUE(wait_until([&received] { return received.load(); }));
}

TEST_F(MessageQueueTest, NullMessageIsRefusedAndQueuesNothing) {
  EXPECT_EQ(IZavDashPb_MSGSND(0, nullptr), -1);
  EXPECT_EQ(IZavDashPb_MSGRCV(0, nullptr, 0), -1);
  send(5);
  EXPECT_EQ(receive().msgtype, 5);
}

// The receiving thread posting to itself on a full queue must not deadlock, and its messages still
// come before those that another sender sends later.
TEST_F(MessageQueueTest, ReceiverPostsIntoFullQueueWithoutWaiting) {
  constexpr int kBeyondRing = 3;
  send(-1);
  EXPECT_EQ(receive().msgtype, -1);  // this thread is now the receiving thread
  for (int type = 0; type < kRingSlots + kBeyondRing; type++) send(type);
  std::atomic<bool> later_sent{false};
  threads_.emplace_back([&later_sent] {
    send(1000);
    later_sent = true;
  });
  for (int type = 0; type < kRingSlots + kBeyondRing; type++) EXPECT_EQ(receive().msgtype, type);
  EXPECT_EQ(receive().msgtype, 1000);
  EXPECT_TRUE(wait_until([&later_sent] { return later_sent.load(); }));
}

// A thread that the receiver waits for posts into a full ring: it returns at once, and its message
// leaves after those already queued and before one that a blocked sender sends later.
TEST_F(MessageQueueTest, PostWithoutWaitingReturnsOnAFullQueueAndKeepsTheOrder) {
  for (int type = 0; type < kRingSlots; type++) send(type);
  std::atomic<bool> returned{false};
  threads_.emplace_back([&returned] {
    const IZavDashPb_MSG_T msg{kRingSlots, 0};
    EXPECT_EQ(post_without_waiting(&msg), 0);
    returned = true;
  });
  EXPECT_TRUE(wait_until([&returned] { return returned.load(); }));
  threads_.emplace_back([] { send(1000); });
  for (int type = 0; type <= kRingSlots; type++) EXPECT_EQ(receive().msgtype, type);
  EXPECT_EQ(receive().msgtype, 1000);
}

// Past the limit a post without waiting is dropped; the receiving thread's own posts are not.
TEST_F(MessageQueueTest, PostsWithoutWaitingAreBoundedButNotTheReceiversOwn) {
  constexpr int kLimit = static_cast<int>(kQueueOverflowLimit);
  send(-1);
  EXPECT_EQ(receive().msgtype, -1);  // this thread is now the receiving thread
  for (int type = 0; type < kRingSlots; type++) send(type);
  threads_.emplace_back([] {
    for (int type = kRingSlots; type < kRingSlots + kLimit; type++) {
      const IZavDashPb_MSG_T msg{type, 0};
      EXPECT_EQ(post_without_waiting(&msg), 0);
    }
    const IZavDashPb_MSG_T beyond{-2, 0};
    EXPECT_EQ(post_without_waiting(&beyond), -1);
    EXPECT_EQ(post_without_waiting(nullptr), -1);
  });
  threads_.back().join();
  threads_.pop_back();
  send(kRingSlots + kLimit);
  for (int type = 0; type <= kRingSlots + kLimit; type++) EXPECT_EQ(receive().msgtype, type);
}

}  // namespace
}  // namespace zavdash::test
