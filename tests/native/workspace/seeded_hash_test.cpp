#include <gtest/gtest.h>

#include <string>

#include "workspace/seeded_hash.hpp"
#include "workspace/text_map.hpp"

using namespace quenbrix::workspace;

namespace {

// The reference vector of the SipHash paper (SipHash-2-4, key 00..0f,
// message 00..0e) checks the rounds and the length byte; the maps use the
// same code with one compression and three finalisation rounds.
TEST(SipHash, ReferenceVector) {
  std::string message;
  for (int i = 0; i < 15; ++i) message.push_back(static_cast<char>(i));
  SipHasher<2, 4> h(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL);
  // Written whole, and in pieces that straddle the 8-byte blocks.
  SipHasher<2, 4> whole = h;
  whole.write(message);
  EXPECT_EQ(whole.finish(), 0xa129ca6149be45e5ULL);
  h.write(message.substr(0, 5));
  h.write(message.substr(5, 9));
  h.write(message.substr(14));
  EXPECT_EQ(h.finish(), 0xa129ca6149be45e5ULL);
}

TEST(SeededHash, MapsGetDifferentSeeds) {
  SeededHash a, b;
  EXPECT_EQ(a("plan"), a(std::string("plan")));
  EXPECT_FALSE(a.keys().k0 == b.keys().k0 && a.keys().k1 == b.keys().k1);

  TextMap<int> map;
  map.emplace("notes/plan", 1);
  EXPECT_EQ(map.find(std::string_view("notes/plan"))->second, 1);
}

}  // namespace
