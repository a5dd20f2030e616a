#pragma once
// The consent dialog's own English and Russian texts: what it shows when the language files have
// no text for it. The language files (consent.*) hold the same, in every language.

namespace Meta::Ads {

struct ConsentCopy {
    const char* title;
    const char* body;  // what the ads are and what the choice means
    const char* footer;
    const char* agree;
    const char* decline;
    const char* privacy;
    const char* back;    // the privacy button's caption while the policy shows
    const char* policy;  // the privacy policy, shown in the dialog by the privacy button
};

struct PrivacyPolicyText {
    static constexpr ConsentCopy English = {
        "Ads & Data Consent",
        "Brevmoor shows test advertisements between scenes and, now and then, during play. They "
        "come from a test ad network built into the game: it runs on this device only, sends nothing "
        "over the network and shows only test advertisements.\n"
        "\n"
        "Agree or decline: the game plays the same either way. Privacy Policy shows what the game "
        "handles and what it keeps on this device.",
        "By tapping \"Agree\", you consent to data processing for advertising.",
        "Agree",
        "Decline",
        "Privacy Policy",
        "Back",
        "Privacy Policy\n"
        "\n"
        "Advertisements: the game shows test advertisements from a test (sandbox) ad network built "
        "into the game. It runs entirely on this device, sends nothing over the network and stores "
        "nothing. It handles the game's application key and whether an advertisement was loaded, "
        "shown or closed.\n"
        "\n"
        "Personal data: no name, contact details, location, advertising identifier or other "
        "personal data is collected, stored or shared.\n"
        "\n"
        "What the game keeps on this device: one settings file with your language, look "
        "sensitivity, inverted look, volume and render scale, and, once you have reached a "
        "checkpoint, your place in the story (the checkpoint, where you stood and the state of the "
        "house) so that Continue can take you back there. It never leaves the device; "
        "uninstalling the game removes it.\n"
        "\n"
        "Your choice: you may agree or decline. The game plays the same either way, and your choice "
        "is not recorded.",
    };
    static constexpr ConsentCopy Russian = {
        "Согласие на рекламу и данные",
        "Brevmoor показывает тестовую рекламу между сценами и время от времени во время игры. Её "
        "показывает тестовая рекламная сеть, встроенная в игру: она работает только на этом "
        "устройстве, ничего не передаёт по сети и показывает только тестовую рекламу.\n"
        "\n"
        "Согласитесь или откажитесь: игра работает одинаково в обоих случаях. В разделе «Политика» "
        "сказано, что игра обрабатывает и что хранит на этом устройстве.",
        "Нажимая «Согласен», вы даёте согласие на обработку данных для рекламы.",
        "Согласен",
        "Не согласен",
        "Политика",
        "Назад",
        "Политика конфиденциальности\n"
        "\n"
        "Реклама: игра показывает тестовую рекламу из тестовой (песочной) рекламной сети, "
        "встроенной в игру. Она работает только на этом устройстве, ничего не передаёт по сети и "
        "ничего не хранит. Она обрабатывает ключ приложения игры и сведения о том, была ли реклама "
        "загружена, показана или закрыта.\n"
        "\n"
        "Персональные данные: имя, контакты, местоположение, рекламный идентификатор и другие "
        "персональные данные не собираются, не хранятся и не передаются.\n"
        "\n"
        "Что игра хранит на этом устройстве: один файл настроек с вашим языком, чувствительностью "
        "и инверсией обзора, громкостью и масштабом изображения, а после первой контрольной точки "
        "и вашим местом в истории (точка, где вы стояли и состояние дома), чтобы «Продолжить» "
        "вернула вас туда. Он никогда не покидает "
        "устройство; удаление игры удаляет и его.\n"
        "\n"
        "Ваш выбор: вы можете согласиться или отказаться. Игра работает одинаково в обоих случаях, "
        "и ваш выбор нигде не записывается.",
    };
};

}  // namespace Meta::Ads
