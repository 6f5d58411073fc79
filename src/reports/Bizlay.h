#pragma once

// Criteria sets, and the views and report record sets that answer them.
