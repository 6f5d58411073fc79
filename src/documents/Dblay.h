#pragma once

// The documents' header and line record sets and their numbering.
