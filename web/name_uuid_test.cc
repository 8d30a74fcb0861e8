#include "web/name_uuid.h"

#include <gtest/gtest.h>

namespace {

// The DNS namespace of RFC 9562; the UUIDs below are Python's uuid.uuid5 of the same names,
// across one, two and several SHA-1 blocks.
constexpr Uuid kDnsNamespace = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

TEST(NameUuid, IsVersion5AsTheRfcGivesIt) {
  struct Case {
    std::string name;
    const char* urn;
  } cases[] = {
      {"www.example.com", "urn:uuid:2ed6657d-e927-568b-95e1-2665a8aea6a2"},
      {std::string(39, 'x'), "urn:uuid:2f80c0d1-1c62-579f-8d68-e61ad5592c9b"},
      {std::string(200, 'a'), "urn:uuid:fe30bfa6-ef90-59b3-b108-118411d0f0ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(UuidUrn(NameUuid(kDnsNamespace, c.name)), c.urn) << c.name;
}

}  // namespace
