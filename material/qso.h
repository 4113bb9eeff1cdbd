// QSO texts: a contact between two stations in the form CW contacts take on the air.
// Station A calls CQ, B answers; then each gives a report (RST, name, QTH), then
// overs about the rig, the weather, the operator and QSL, and both close with 73.
// Every over starts with the calls ("b de a", the CQ with "cq cq cq de a a a") and
// ends with k, kn or sk; its parts are separated by = (the break sign).
#pragma once

#include <string>

// Bounds and default of the number of overs (transmissions) a QSO has.
constexpr int MinQsoOvers = 6, MaxQsoOvers = 14, DefaultQsoOvers = 8;

// A QSO of overs transmissions (bounded to MinQsoOvers..MaxQsoOvers), the overs
// separated by single blanks.
std::string MakeQso(int overs);
