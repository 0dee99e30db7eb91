// The encoder's promise: what Init accepts gives a conforming stream that decodes to exactly the reconstruction, with
// every frame in it.
//
//   EXPECT_EQ(FindFault("usage=1 qp=0 noise=256"), "");
#pragma once

#include <string>
#include <string_view>

#include "tests/support/encoded_stream.h"

// The first breach of the promise, or nothing. Settings that Init refuses count as one.
std::string FindFault(const StreamCase& streamCase, const EncodedStream& stream);

// Codes the case first.
std::string FindFault(std::string_view caseText);
