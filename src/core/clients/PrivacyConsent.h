#pragma once

// What became of a privacy consent form.
enum class PrivacyOutcome {
    Printed, // written into the archive folder and handed to the viewer
    NoName,  // the client has neither a company name nor a surname: nothing was made
    NotMade, // the file could not be written
};

// The privacy consent form of the current client of Session().Clients (as stored) under the
// company header of Session().CompanyHeader, which is left on its first row. A company or a
// private person signs it, so it needs a company name or a surname.
PrivacyOutcome PrintPrivacyConsent();
