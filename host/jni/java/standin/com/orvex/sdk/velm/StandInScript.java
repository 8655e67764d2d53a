package com.orvex.sdk.velm;

import java.util.ArrayDeque;
import java.util.Deque;
import java.util.List;
import java.util.Map;

/**
 * The stand-in host's test mode, the same members as the desktop host's script:
 * "init", "builtinUi", "userId", "latencyMs", "purchases" ("buy", "cancel", "pending", "fail",
 * "fail:CODE", "refuse"), "catalog" (envelope members per request), "signOut", "cloudFails".
 */
final class StandInScript {
    boolean init = true;
    boolean builtinUi = true;
    String userId;
    int latencyMs;
    final Deque<String> purchases = new ArrayDeque<>();
    final Deque<Map<String, Object>> catalog = new ArrayDeque<>();
    boolean signOut = true;
    boolean cloudFails;

    @SuppressWarnings("unchecked")
    static StandInScript from(Map<String, Object> doc) {
        StandInScript script = new StandInScript();
        for (Map.Entry<String, Object> member : doc.entrySet()) {
            String name = member.getKey();
            Object value = member.getValue();
            boolean ok = true;
            if (name.equals("init") && value instanceof Boolean) script.init = (Boolean) value;
            else if (name.equals("builtinUi") && value instanceof Boolean) script.builtinUi = (Boolean) value;
            else if (name.equals("signOut") && value instanceof Boolean) script.signOut = (Boolean) value;
            else if (name.equals("cloudFails") && value instanceof Boolean) script.cloudFails = (Boolean) value;
            else if (name.equals("userId") && value instanceof String) script.userId = (String) value;
            else if (name.equals("latencyMs") && value instanceof Long && (Long) value >= 0 && (Long) value <= 60000)
                script.latencyMs = (int) (long) (Long) value;
            else if (name.equals("purchases") && value instanceof List) {
                for (Object item : (List<Object>) value) {
                    if (item instanceof String && validPurchase((String) item)) script.purchases.add((String) item);
                    else ok = false;
                }
            } else if (name.equals("catalog") && value instanceof List) {
                for (Object item : (List<Object>) value) {
                    if (item instanceof Map) script.catalog.add((Map<String, Object>) item);
                    else ok = false;
                }
            } else ok = false;
            if (!ok) throw new IllegalArgumentException("test script member \"" + name + "\" is unknown or has the wrong form");
        }
        return script;
    }

    private static boolean validPurchase(String answer) {
        switch (answer) {
            case "buy": case "cancel": case "pending": case "fail": case "refuse": return true;
            default:
                return answer.startsWith("fail:") && answer.length() > 5 && answer.substring(5).chars().allMatch(Character::isDigit)
                        && answer.length() < 15;
        }
    }
}
