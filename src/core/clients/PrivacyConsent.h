#pragma once

#include <QVariant>

// What became of a privacy consent form.
enum class PrivacyOutcome {
    Printed,  // written into the archive folder and handed to the viewer
    NoClient, // no client has the key (deleted meanwhile): nothing was made
    NoName,   // the client has neither a company name nor a surname: nothing was made
    NotMade,  // the file could not be written
};

// The privacy consent form of the client with clientKey, as stored, under the company header
// as stored. A company or a private person signs it, so it needs a company name or a surname.
PrivacyOutcome PrintPrivacyConsent(const QVariant& clientKey);
