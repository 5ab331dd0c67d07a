#pragma once

namespace Engine {

/// What an ad request tells the ad network about the audience.
struct AdRequest {
    enum class Gender { Unknown, Male, Female };
    Gender gender = Gender::Unknown;
    /// Asks the network to treat the request as directed at children.
    bool tagForChildDirectedTreatment = false;

    AdRequest& SetGender(Gender g) {
        gender = g;
        return *this;
    }
    AdRequest& TagForChildDirectedTreatment(bool tag) {
        tagForChildDirectedTreatment = tag;
        return *this;
    }
};

}  // namespace Engine
